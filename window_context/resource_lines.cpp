/*
 * Loads resources embedded under :/res/ by a name lowered in A-Z, as raw bytes or as Latin-1 text
 * split into lines, and reads list entries with a bounds check that raises an editor error.
 */
#include "window_context/resource_lines.h"

#include "protocol/editor_error.h"

#include <QFile>

namespace {

QString lowerAToZ(const QString &name)
{
    QString lowered = name;
    for (QChar &c : lowered) {
        // Other characters, accented ones included, stay unchanged.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lowered;
}

}  // namespace

QByteArray LoadResourceBytes(const QString &name)
{
    // An empty name, or one with a folder in it, names no resource.
    const QString key = lowerAToZ(name);
    QFile file(QStringLiteral(":/res/") + key);
    if (key.isEmpty() || key.contains(QLatin1Char('/')) || !file.open(QIODevice::ReadOnly))
        throw protocol::EditorError(QStringLiteral("Resource %1 not found").arg(name));
    return file.readAll();
}

QStringList LoadResourceText(const QString &name)
{
    return protocol::splitLines(QString::fromLatin1(LoadResourceBytes(name)));
}

const QString &lineAt(const QStringList &lines, int index)
{
    // Example: with 3 lines, index 3 or -1 raises the error.
    if (index < 0 || index >= lines.size())
        throw protocol::EditorError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return lines.at(index);
}
