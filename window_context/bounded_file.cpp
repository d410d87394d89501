#include "window_context/bounded_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

BoundedFile readBoundedFile(const QString &path, qint64 limit)
{
    BoundedFile result;
    const QFileInfo info(path);
    // Opening a pipe waits for a writer: it is refused before it is opened.
    if (info.exists() && !info.isFile()) {
        result.outcome = BoundedFile::Outcome::NotAFile;
        result.error = QStringLiteral("It is a folder, a device or a pipe, not a file.");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.outcome = BoundedFile::Outcome::CannotOpen;
        result.error = file.errorString();
        return result;
    }
    result.size = file.size();
    if (result.size > limit) {
        result.outcome = BoundedFile::Outcome::TooLarge;
        return result;
    }
    result.bytes = file.read(result.size);
    // A file that shrank while it was read, or a read that failed, gives less
    // than the whole file: nothing of it is taken.
    if (result.bytes.size() != result.size) {
        result.outcome = BoundedFile::Outcome::ReadFailed;
        result.error = file.error() != QFileDevice::NoError
                           ? file.errorString()
                           : QStringLiteral("Only %1 of its %2 bytes could be read.").arg(result.bytes.size()).arg(result.size);
        result.bytes.clear();
    }
    return result;
}

QString BoundedFile::failure(const QString &path) const
{
    const QString what = outcome == Outcome::ReadFailed ? QStringLiteral("Cannot read file \"%1\". %2")
                                                        : QStringLiteral("Cannot open file \"%1\". %2");
    return what.arg(path, error);
}

QString limitText(qint64 limit)
{
    return QLocale::c().formattedDataSize(limit, 0, QLocale::DataSizeTraditionalFormat);
}
