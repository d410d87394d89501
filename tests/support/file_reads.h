#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

#include <sys/inotify.h>
#include <unistd.h>

// Whether the kernel reported any of `events` on a file since the last
// question (or since the watch began).
class FileEvents {
public:
    FileEvents(const QString &path, std::uint32_t events) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(fd_, 0) << "inotify";
        EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(path).constData(), events), 0)
            << "watch " << path.toStdString();
    }
    ~FileEvents()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileEvents(const FileEvents &) = delete;
    FileEvents &operator=(const FileEvents &) = delete;

    bool any() const
    {
        alignas(inotify_event) char events[4096];
        return fd_ >= 0 && read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

// Whether anything was read from a file: the kernel reports every read, of a
// byte or of gigabytes, so a refusal that comes only after the file was read
// shows, whatever its size.
class FileReads : public FileEvents {
public:
    explicit FileReads(const QString &path) : FileEvents(path, IN_ACCESS) {}
};

// Whether a file was opened at all: opening a pipe waits for its other end.
class FileOpens : public FileEvents {
public:
    explicit FileOpens(const QString &path) : FileEvents(path, IN_OPEN) {}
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
