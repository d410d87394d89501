// The simulated bootloader against a real client of that bootloader
// (the stm32flash package), over a pseudo-terminal.
#include "pedal_sim/bootloader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using sim::Bootloader;

namespace {

// Far beyond what a run of the client takes; a hang fails instead of stalling the suite.
constexpr auto kClientLimit = std::chrono::seconds(30);

// Outcome of one client run: finished stays false when there was no pseudo-terminal, fork failed
// or the deadline killed the client, and exitCode stays -1 unless the client exited normally.
struct ClientRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;  // its stdout and stderr, for the failure message
};

// A pseudo-terminal pair: the client opens the slave by its path while the test reads and writes
// the master.
class Pty {
public:
    Pty()
    {
        // Any failing step returns early with the slave left at -1, so isOpen() reports false and
        // runClient gives up.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        // ptsname's result is copied into the string before any later call can reuse its buffer.
        slavePath_ = ptsname(master_);
        // Held open by us: the master stays readable whatever the client does with
        // the slave, and nothing is echoed before the client sets its own mode.
        slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
        // Raw mode passes every byte through unchanged, with no echo, line editing or translation,
        // which a binary protocol needs.
        termios mode{};
        if (slave_ >= 0 && tcgetattr(slave_, &mode) == 0) {
            cfmakeraw(&mode);
            tcsetattr(slave_, TCSANOW, &mode);
        }
    }
    ~Pty()
    {
        if (slave_ >= 0)
            close(slave_);
        if (master_ >= 0)
            close(master_);
    }
    // A copy would close the same descriptors twice.
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool isOpen() const { return master_ >= 0 && slave_ >= 0; }
    int master() const { return master_; }
    const std::string &slavePath() const { return slavePath_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// Loops because write may take fewer bytes than asked; returns false on an error or on a write of
// nothing.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Runs the client with `arguments` and the slave's path last, with no standard
// input, and carries every byte between the pty's master and the bootloader.
ClientRun runClient(Bootloader &loader, const QString &client, std::vector<std::string> arguments,
                    const QString &outputPath)
{
    ClientRun run;
    Pty pty;
    if (!pty.isOpen()) {
        run.output = "no pseudo-terminal";
        return run;
    }
    // execv needs the program's path as argv[0], and findExecutable supplies a full path.
    arguments.insert(arguments.begin(), client.toStdString());
    arguments.push_back(pty.slavePath());
    // argv points into the strings of arguments, so they must stay unchanged until execv.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray outputFile = QFile::encodeName(outputPath);

    const pid_t child = fork();
    // In the child, standard input comes from /dev/null and stdout and stderr go to the output
    // file before the client replaces this process.
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outputFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        // The child needs only the slave's path; the master stays with the parent.
        close(pty.master());
        execv(argv[0], argv.data());
        // If execv fails, _exit(127) ends the child without running the test's cleanup, and the
        // parent reports exit code 127.
        _exit(127);
    }
    if (child < 0) {
        run.output = "fork failed";
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + kClientLimit;
    int status = 0;
    while (true) {
        // Each pass polls the master for at most 20 ms, so the child's state and the deadline are
        // checked that often even when the line is quiet.
        pollfd ready{pty.master(), POLLIN, 0};
        if (poll(&ready, 1, 20) > 0 && (ready.revents & POLLIN)) {
            char buffer[4096];
            // A failed read gives n of -1 and feeds nothing.
            const ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
            QByteArray answers;
            for (ssize_t i = 0; i < n; ++i)
                answers += loader.feed(std::uint8_t(buffer[i]));
            writeAll(pty.master(), answers);
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            run.finished = true;
            // A client ended by a signal leaves exitCode at -1.
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // Killing and reaping the client leaves no zombie; finished stays false, so the test
            // fails and shows the output so far.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
    }
    // Each child truncates the same output path, so this holds only this run's output.
    QFile output(outputPath);
    if (output.open(QIODevice::ReadOnly))
        run.output = output.readAll();
    return run;
}

TEST(BootloaderClient, WritesAndReadsBackAnImage)
{
    // findExecutable gives an empty string when stm32flash is not on the path.
    const QString client = QStandardPaths::findExecutable(QStringLiteral("stm32flash"));
    ASSERT_FALSE(client.isEmpty()) << "stm32flash is missing: run scripts/install-deps.sh";

    QFile resource(QStringLiteral(":/res/firmware_5"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray image = resource.readAll();
    ASSERT_EQ(image.size(), 27164);

    QTemporaryDir dir;
    const QString imagePath = dir.filePath(QStringLiteral("firmware_5.bin"));
    const QString readPath = dir.filePath(QStringLiteral("read.bin"));
    const QString outputPath = dir.filePath(QStringLiteral("client.txt"));
    {
        // The file closes at the end of this block, so the image is on disk before the client
        // reads it.
        QFile file(imagePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
    }

    // Old words in the flash: the client must erase before it writes.
    Bootloader loader;
    // Sync, then a write of four zero bytes at 0x08000000, with XOR checksum 08 over the address
    // and 03 over the count and data.
    for (const char c : QByteArray::fromHex("7F 31CE 0800000008 03 00000000 03"))
        loader.feed(std::uint8_t(c));
    ASSERT_EQ(loader.flash(Bootloader::kFlashStart, 4), QByteArray(4, '\0'));
    // restart makes the loader wait for a sync again, and the client sends that sync first.
    loader.restart();

    const ClientRun write = runClient(
        loader, client, {"-b", "115200", "-m", "8n1", "-v", "-w", imagePath.toStdString()}, outputPath);
    ASSERT_TRUE(write.finished) << write.output.toStdString();
    ASSERT_EQ(write.exitCode, 0) << write.output.toStdString();
    EXPECT_EQ(loader.flash(Bootloader::kFlashStart, std::uint32_t(image.size())), image);

    // Reset into the bootloader, as before any session of the client.
    loader.restart();
    // For this image the range is "0x08000000:27164".
    const std::string range = "0x08000000:" + std::to_string(image.size());
    const ClientRun read = runClient(loader, client,
                                     {"-b", "115200", "-m", "8n1", "-S", range, "-r", readPath.toStdString(),
                                      "-g", "0x08000000"},
                                     outputPath);
    ASSERT_TRUE(read.finished) << read.output.toStdString();
    ASSERT_EQ(read.exitCode, 0) << read.output.toStdString();
    QFile readBack(readPath);
    ASSERT_TRUE(readBack.open(QIODevice::ReadOnly));
    EXPECT_EQ(readBack.readAll(), image);
    // The -g request must leave the go address at the start of flash.
    EXPECT_EQ(loader.goAddress(), Bootloader::kFlashStart);
}

}  // namespace
