#pragma once

#include <QString>

// Where the editor keeps its files: KALVEN in the user's documents folder,
// and the configuration files in KALVEN/Vireo.
namespace documents {

const QString KalvenFolder = QStringLiteral("KALVEN");
const QString PedalFolder = QStringLiteral("Vireo");

// The user's documents folder, empty when the platform cannot tell.
QString folder();
// The documents folder joined with the parts, or empty when there is none.
QString path(const QString &first, const QString &second = QString(), const QString &third = QString());

// Writes the whole file at once, so a failure leaves the old file whole.
// Returns an empty text, or the error's message.
QString writeWhole(const QString &filePath, const QByteArray &bytes);

}  // namespace documents
