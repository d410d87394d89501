#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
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

// Whatever stands at `path` goes: a file, a link, a pipe, a folder with what
// it holds (but not what a link leads to).
inline bool removeWhatIsAt(const QString &path)
{
    const QFileInfo there(path);
    if (there.isDir() && !there.isSymLink())
        return QDir(path).removeRecursively();
    return !(there.exists() || there.isSymLink()) || QFile::remove(path);
}

// A pipe at `path`, if one stands there, with a writer that waits for a
// reader and ends the pipe at once: a reader that opens it by mistake gets
// an empty pipe instead of waiting for good (a test would hang), and whether
// one did shows.
class EndingPipe {
public:
    explicit EndingPipe(const QString &path) : name_(QFile::encodeName(path))
    {
        struct stat status {};
        if (::lstat(name_.constData(), &status) != 0 || !S_ISFIFO(status.st_mode))
            return;
        opens_.emplace(path);
        writer_ = std::thread([name = name_] {
            const int fd = ::open(name.constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~EndingPipe()
    {
        if (!writer_.joinable())
            return;
        // A reader of its own lets the writer go when no other came.
        const int fd = ::open(name_.constData(), O_RDONLY | O_NONBLOCK);
        writer_.join();
        if (fd >= 0)
            ::close(fd);
    }
    EndingPipe(const EndingPipe &) = delete;
    EndingPipe &operator=(const EndingPipe &) = delete;

    bool opened() const { return opens_ && opens_->any(); }

private:
    QByteArray name_;
    std::optional<FileOpens> opens_;
    std::thread writer_;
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
