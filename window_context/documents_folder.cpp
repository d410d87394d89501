/*
 * Finds the user's documents folder, joins parts under it, and writes files whole through
 * QSaveFile, which replaces the target only on commit.
 */
#include "window_context/documents_folder.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace documents {

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString path(const QString &first, const QString &second, const QString &third)
{
    const QString base = folder();
    if (base.isEmpty())
        return QString();
    // An empty second or third part is skipped, so path("KALVEN") gives the documents folder
    // joined with KALVEN.
    QString joined = QDir(base).filePath(first);
    if (!second.isEmpty())
        joined = QDir(joined).filePath(second);
    if (!third.isEmpty())
        joined = QDir(joined).filePath(third);
    return joined;
}

QString writeWhole(const QString &filePath, const QByteArray &bytes)
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write never reaches commit, so the old file stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return QString();
}

}  // namespace documents
