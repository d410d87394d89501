#pragma once

#include <QByteArray>
#include <QString>

// A file the user's choice or the documents folder names, read whole only
// when it is a file of at most `limit` bytes. Anything else is refused before
// a byte is read: a large file would hold the window up and fill the memory,
// and a device or a pipe may never end.
struct BoundedFile {
    enum class Outcome {
        Read,
        NotAFile,    // a folder, a device, a pipe, or a link to one
        TooLarge,    // `size` bytes
        CannotOpen,
        ReadFailed,  // a read error, or fewer bytes than its size said
    };
    Outcome outcome = Outcome::Read;
    QByteArray bytes;
    qint64 size = 0;
    QString error;  // why it is not read, but for its size

    // The box for a file that could not be opened or read: "Cannot open file
    // "path". why" or "Cannot read file "path". why".
    QString failure(const QString &path) const;
};

BoundedFile readBoundedFile(const QString &path, qint64 limit);

// A limit as the boxes name it, in whole megabytes of 1024 x 1024 bytes: "64 MB".
QString limitText(qint64 limit);
