/*
 * Checks readBoundedFile against a table of files, each given with a size limit. The files are one
 * within the limit, an empty one, one byte over, a sparse 256 MiB file, a missing path, a folder,
 * and a file that yields fewer bytes than its size. For each, it checks the outcome, bytes,
 * reported size and error text. A FileReads watcher records whether any read reached the file at
 * all.
 */
#include "support/file_reads.h"
#include "support/qt_printers.h"
#include "window_context/bounded_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Outcome = BoundedFile::Outcome;

// What is read, what is refused and how; a refused file is not read at all,
// whatever its size.
TEST(ReadBoundedFile, ReadsWholeOnlyAFileWithinTheLimit)
{
    QTemporaryDir dir;
    // Writes bytes, then extends the file to size if that is larger, so a large size needs only
    // its first bytes written.
    const auto make = [&dir](const QString &name, const QByteArray &bytes, qint64 size) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (size > bytes.size()) {
            EXPECT_TRUE(QFile::resize(path, size));  // sparse: no disk for it
        }
        return path;
    };
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString shortFile = shortReadingFile();
    QFile shortRead(shortFile);
    ASSERT_TRUE(shortRead.open(QIODevice::ReadOnly));
    const qsizetype shortBytes = shortRead.readAll().size();

    // The empty file is Read yet read is false: a zero-size file is reported as read without being
    // read. The TooLarge cases still report their true size.
    const struct {
        const char *what;
        QString path;
        qint64 limit;
        Outcome outcome;
        QByteArray bytes;
        qint64 size;
        QString error;  // empty: none; "*": the system's own words
        bool read;
    } cases[] = {
        {"at the limit", make("ten", "0123456789", 10), 10, Outcome::Read, "0123456789", 10, "", true},
        {"empty", make("empty", "", 0), 10, Outcome::Read, "", 0, "", false},
        {"one byte over", make("eleven", "0123456789A", 11), 10, Outcome::TooLarge, "", 11, "", false},
        {"256 MB", make("huge", "4", qint64(256) << 20), 64, Outcome::TooLarge, "", qint64(256) << 20, "", false},
        {"missing", dir.filePath(QStringLiteral("gone")), 10, Outcome::CannotOpen, "", 0, "*", false},
        {"a folder", folder, 10, Outcome::NotAFile, "", 0, "It is a folder, a device or a pipe, not a file.", false},
        {"fewer bytes than its size says", shortFile, 1 << 20, Outcome::ReadFailed, "", 4096,
         QStringLiteral("Only %1 of its 4096 bytes could be read.").arg(shortBytes), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A missing path has nothing to watch, so its directory is watched instead.
        const FileReads reads(QFile::exists(c.path) ? c.path : dir.path());

        const BoundedFile file = readBoundedFile(c.path, c.limit);

        EXPECT_EQ(file.outcome, c.outcome);
        EXPECT_EQ(file.bytes, c.bytes);
        EXPECT_EQ(file.size, c.size);
        // For "*" only some text is required, since the wording comes from the system.
        if (c.error == QStringLiteral("*")) {
            EXPECT_FALSE(file.error.isEmpty());
        } else {
            EXPECT_EQ(file.error, c.error);
        }
        // Refused files must see no read, whatever their size.
        EXPECT_EQ(reads.any(), c.read);
    }
}

}  // namespace
