#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

// Whether anything was read from a file since the last question (or since the
// watch began): the kernel reports every read, of a byte or of gigabytes, so a
// refusal that comes only after the file was read shows, whatever its size.
class FileReads {
public:
    explicit FileReads(const QString &path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(fd_, 0) << "inotify";
        EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_ACCESS), 0)
            << "watch " << path.toStdString();
    }
    ~FileReads()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileReads(const FileReads &) = delete;
    FileReads &operator=(const FileReads &) = delete;

    bool any() const
    {
        alignas(inotify_event) char events[4096];
        return fd_ >= 0 && read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

// A file whose size says more than it holds: a kernel attribute says 4096
// bytes and gives a few.
inline QString shortReadingFile()
{
    const QString path = QStringLiteral("/sys/devices/system/cpu/online");
    QFile file(path);
    EXPECT_TRUE(QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && file.readAll().size() < file.size())
        << path.toStdString() << " is not such a file here";
    return path;
}
