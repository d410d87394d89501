/*
 * Checks how InstallationSettings::load reads the settings file, which driver createDriver then
 * makes, and how the two start scripts treat that file and their options. Each case writes its
 * file into a fresh temporary directory, loads it and checks the resulting fields. The driver
 * cases then open the pedal by serial number and exchange a byte through the driver. The size case
 * also checks that only a regular file of at most 64 kB is read and that the editor's log reports
 * a refusal once. The script cases run bash on the scripts in the source tree.
 */
#include "app/driver_factory.h"
#include "app/installation_settings.h"
#include "pedal_sim/simulated_pedal.h"
#include "support/editor_fixture.h"
#include "support/file_reads.h"
#include "support/qt_printers.h"
#include "usb_link/libftdi_driver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

QString writeIni(const QTemporaryDir &dir, const QByteArray &content)
{
    // Every case uses the same file name in its own temporary directory, so no case sees another's
    // file.
    const QString path = dir.filePath(QStringLiteral("KALVEN_Editor.ini"));
    QFile file(path);
    // A failed open is reported, but the path is still returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(InstallationSettings, MissingFileMeansTheRealPedal)
{
    QTemporaryDir dir;
    // A path with nothing behind it is not an error: every setting keeps its default, and the
    // default backend is the FTDI one.
    const InstallationSettings settings = InstallationSettings::load(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_EQ(settings.backend, InstallationSettings::Backend::Ftdi);
    EXPECT_TRUE(settings.traceFile.isEmpty());
    EXPECT_FALSE(settings.simulatedBootloader);
    EXPECT_TRUE(settings.versionHost.isEmpty());
    EXPECT_NE(dynamic_cast<usb::LibFtdiDriver *>(createDriver(settings).get()), nullptr);
}

TEST(InstallationSettings, SimulatedPedalWithItsTrace)
{
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("wire.txt"));
    // One file with three sections: the backend, the simulated pedal's trace file and the version
    // host are each read from their own section.
    const InstallationSettings settings = InstallationSettings::load(writeIni(
        dir, "[usb]\nbackend=simulated\n[simulated]\ntrace_file=" + trace.toUtf8() +
                 "\n[version_check]\nhost=updates.example.org\n"));
    EXPECT_EQ(settings.backend, InstallationSettings::Backend::Simulated);
    EXPECT_EQ(settings.versionHost, QStringLiteral("updates.example.org"));

    auto driver = createDriver(settings);
    ASSERT_NE(dynamic_cast<sim::SimulatedPedal *>(driver.get()), nullptr);
    usb::Handle handle = 0;
    // Any failure to open stops the case before the write.
    ASSERT_EQ(driver->openBySerialNumber("KV230X01", handle), usb::status::ok);
    const std::uint8_t sync = 0x7F;
    std::uint32_t written = 0;
    driver->write(handle, &sync, 1, written);
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The single byte written must appear in the trace as upper-case hex text.
    EXPECT_TRUE(file.readAll().contains("7F"));
}

TEST(InstallationSettings, SimulatedPedalCanStartInItsBootloader)
{
    const struct {
        const char *line;
        bool bootloader;
    } cases[] = {{"bootloader=true", true},
                 {"bootloader=false", false},
                 {"", false},
                 // as the README's firmware walk-through has it added at the end
                 {"trace_file=\n[simulated]\nbootloader=true", true}};
    // The last case sets trace_file and then repeats the [simulated] section, so a key in a
    // repeated section must still be read.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        QTemporaryDir dir;
        const InstallationSettings settings = InstallationSettings::load(
            writeIni(dir, "[usb]\nbackend=simulated\n[simulated]\n" + QByteArray(c.line) + "\n"));
        EXPECT_EQ(settings.simulatedBootloader, c.bootloader);

        auto driver = createDriver(settings);
        usb::Handle handle = 0;
        ASSERT_EQ(driver->openBySerialNumber("KV230X01", handle), usb::status::ok);
        std::uint8_t byte = 0x7F;
        std::uint32_t count = 0;
        ASSERT_EQ(driver->write(handle, &byte, 1, count), usb::status::ok);
        ASSERT_EQ(driver->queueStatus(handle, count), usb::status::ok);
        // Only in the bootloader does the simulated pedal answer the byte: one byte waits in the
        // queue, and it must be 0x79; otherwise nothing is queued.
        EXPECT_EQ(count, c.bootloader ? 1u : 0u);
        if (c.bootloader) {
            ASSERT_EQ(driver->read(handle, &byte, 1, count), usb::status::ok);
            EXPECT_EQ(byte, 0x79);
        }
    }
}

TEST(InstallationSettings, UnknownBackendFallsBackToTheRealPedal)
{
    QTemporaryDir dir;
    // An unknown backend name gives the same FTDI backend as a missing file.
    const InstallationSettings settings = InstallationSettings::load(writeIni(dir, "[usb]\nbackend=serial\n"));
    EXPECT_EQ(settings.backend, InstallationSettings::Backend::Ftdi);
}

// The settings are read only from a file of a few kilobytes at most: a
// larger one is not read, nothing else is opened (a pipe would hold the start
// up for good), and the editor starts with the defaults and says why in its log.
TEST(InstallationSettings, OnlyAFileOfASaneSizeIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KALVEN_Editor.ini"));
    const QByteArray text = "[usb]\nbackend=simulated\n[version_check]\nhost=h\n";
    // file(size, sparse) returns a maker that writes the settings text and then either resizes the
    // file to size or pads it with newlines up to size; when size equals the text's length, the
    // padding is empty and the write still succeeds.
    const auto file = [&](qint64 size, bool sparse) {
        return [&, size, sparse] {
            QFile ini(path);
            if (!ini.open(QIODevice::WriteOnly) || ini.write(text) != text.size())
                return false;
            if (sparse)
                return ini.resize(size);
            return ini.write(QByteArray(size - text.size(), '\n')) == size - text.size();
        };
    };
    const QString defaults = QStringLiteral("; the default settings are used");
    // A pipe, a folder and a link to a device all give this same refusal.
    const QString notAFile = path + QStringLiteral(" is a folder, a device or a pipe, not a file") + defaults;
    const struct {
        const char *what;
        std::function<bool()> make;
        QString notRead;  // empty: read
    } cases[] = {
        {"a file", file(text.size(), false), ""},
        {"64 KB", file(64 * 1024, false), ""},
        {"a byte more", file(64 * 1024 + 1, false),
         path + QStringLiteral(" holds 65537 bytes, more than any settings file (at most 64 kB)") + defaults},
        {"1 GB", file(qint64(1) << 30, true),
         path + QStringLiteral(" holds 1073741824 bytes, more than any settings file (at most 64 kB)") + defaults},
        {"a pipe", [&] { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }, notAFile},
        {"a folder", [&] { return QDir().mkdir(path); }, notAFile},
        {"a link to an endless device", [&] { return QFile::link(QStringLiteral("/dev/zero"), path); }, notAFile},
        {"a link that leads nowhere", [&] { return QFile::link(dir.filePath(QStringLiteral("gone.ini")), path); },
         QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path) + defaults},
    };
    // 64 * 1024 = 65536 bytes is still read and 65537 is refused; the 1 GB file is made by
    // resizing rather than by writing its bytes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The path is emptied first, since each case leaves a different kind of entry there.
        ASSERT_TRUE(removeWhatIsAt(path));
        ASSERT_TRUE(c.make());
        const EndingPipe pipe(path);
        std::optional<FileReads> reads;
        // Reads are watched only for a regular file that is not a link; for the other cases only
        // the outcome, the pipe and the log are checked.
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
            reads.emplace(path);

        const InstallationSettings settings = InstallationSettings::load(path);

        EXPECT_EQ(settings.notRead, c.notRead);
        const bool read = c.notRead.isEmpty();
        // A refused file leaves every setting at its default: the FTDI backend and no version
        // host.
        EXPECT_EQ(settings.backend, read ? InstallationSettings::Backend::Simulated : InstallationSettings::Backend::Ftdi);
        EXPECT_EQ(settings.versionHost, read ? QStringLiteral("h") : QString());
        if (reads) {
            // The file's content must be read exactly when the settings are accepted.
            EXPECT_EQ(reads->any(), read);
        }
        EXPECT_FALSE(pipe.opened());

        EditorRig editor;
        editor.start(settings);
        // Starting the editor with these settings logs the reason once when the file was refused,
        // and never when it was read.
        EXPECT_EQ(editor.log().filter(QStringLiteral("the default settings are used")).size(), read ? 0 : 1);
    }
}

// run-editor.sh --simulated and --ftdi set the backend through this script.
QByteArray setBackend(const QString &ini, const char *backend)
{
    // Runs the script with the ini path and the backend name, fails the calling test on a 30 s
    // timeout or a nonzero exit (showing the script's stderr), and returns the file's content
    // afterwards.
    QProcess bash;
    bash.start(QStringLiteral("bash"),
               {QStringLiteral(KALVEN_SOURCE_DIR "/scripts/set-backend.sh"), ini, QString::fromLatin1(backend)});
    EXPECT_TRUE(bash.waitForFinished(30000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    QFile file(ini);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(InstallationSettings, TheStartScriptSetsTheBackendOnceAndKeepsTheRest)
{
    const struct {
        const char *name;
        QByteArray before;  // null: no file
        QByteArray after;
    } cases[] = {
        {"no file", QByteArray(), "[usb]\nbackend=simulated\n"},
        {"empty", "", "[usb]\nbackend=simulated\n"},
        {"backend replaced", "[usb]\nbackend=ftdi\n[version_check]\nhost=h\n",
         "[usb]\nbackend=simulated\n[version_check]\nhost=h\n"},
        {"CR LF", "[usb]\r\nbackend=ftdi\r\n[version_check]\r\nhost=h\r\n",
         "[usb]\r\nbackend=simulated\r\n[version_check]\r\nhost=h\r\n"},
        {"CR LF, no backend yet", "[version_check]\r\nhost=h\r\n",
         "[version_check]\r\nhost=h\r\n[usb]\r\nbackend=simulated\r\n"},
        {"blank after the section name", "[usb] \nbackend = ftdi\n", "[usb] \nbackend=simulated\n"},
        {"blanks inside the brackets, CR LF", " [ usb ]\t\r\nbackend=ftdi\r\n", " [ usb ]\t\r\nbackend=simulated\r\n"},
        {"section without the key", "[usb]\n[simulated]\ntrace_file=/tmp/t\n",
         "[usb]\nbackend=simulated\n[simulated]\ntrace_file=/tmp/t\n"},
        {"section last, without the key", "[simulated]\nbootloader=true\n[usb]\n",
         "[simulated]\nbootloader=true\n[usb]\nbackend=simulated\n"},
        {"no section", "[version_check]\nhost=h\n", "[version_check]\nhost=h\n[usb]\nbackend=simulated\n"},
        {"no line end at the end", "[usb]\nbackend=ftdi", "[usb]\nbackend=simulated\n"},
        {"a second section left by an earlier run", "[usb]\nbackend=ftdi\n[usb ]\nbackend=ftdi\n",
         "[usb]\nbackend=simulated\n[usb ]\n"},
        {"backend of another section kept", "[other]\nbackend=x\n[usb]\nbackend=ftdi\n",
         "[other]\nbackend=x\n[usb]\nbackend=simulated\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // A null before means no file is created at all, unlike the empty case, which writes a
        // file of zero bytes.
        const QString ini = c.before.isNull() ? dir.filePath(QStringLiteral("KALVEN_Editor.ini")) : writeIni(dir, c.before);
        const InstallationSettings before = InstallationSettings::load(ini);
        // The expected texts show the rules: the backend line is set in the first usb section,
        // even with blanks around or inside the brackets; the file's line endings are kept; a
        // missing key or section is added with those endings; a missing final line end is
        // supplied; a further usb section loses its backend line; and a backend key in another
        // section stays.
        EXPECT_EQ(setBackend(ini, "simulated"), c.after);
        const InstallationSettings after = InstallationSettings::load(ini);
        EXPECT_EQ(after.backend, InstallationSettings::Backend::Simulated);
        // The editor reads the other settings as before.
        EXPECT_EQ(after.traceFile, before.traceFile);
        EXPECT_EQ(after.simulatedBootloader, before.simulatedBootloader);
        EXPECT_EQ(after.versionHost, before.versionHost);
        // The rewritten file must still be read rather than refused.
        EXPECT_TRUE(after.notRead.isEmpty());
        // Switching back to ftdi on the rewritten file must work too.
        setBackend(ini, "ftdi");
        EXPECT_EQ(InstallationSettings::load(ini).backend, InstallationSettings::Backend::Ftdi);
    }
}

// run-editor.sh runs from a copy beside a stand-in build step, which notes
// that it was reached and stops the script: nothing is built or started.
TEST(InstallationSettings, TheStartScriptRefusesAnUnknownOptionBeforeBuilding)
{
    const struct {
        QStringList options;
        bool accepted;
    } cases[] = {
        {{}, true},
        {{"--simulated"}, true},
        {{"--ftdi"}, true},
        {{"--simulate"}, false},
        {{"simulated"}, false},
        {{""}, false},
        {{"--simulated", "--ftdi"}, false},
        {{"--ftdi", "extra"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("scripts")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KALVEN_SOURCE_DIR "/scripts/run-editor.sh"),
                                dir.filePath(QStringLiteral("scripts/run-editor.sh"))));
        QFile build(dir.filePath(QStringLiteral("scripts/build.sh")));
        ASSERT_TRUE(build.open(QIODevice::WriteOnly));
        // The build step writes its arguments to build-reached and exits with 3, so an accepted
        // option shows as exit code 3 plus that file, and nothing is built.
        build.write("echo \"$@\" > build-reached\nexit 3\n");
        build.close();

        QProcess bash;
        bash.start(QStringLiteral("bash"), QStringList{dir.filePath(QStringLiteral("scripts/run-editor.sh"))} + c.options);
        ASSERT_TRUE(bash.waitForFinished(30000));
        const QString error = QString::fromUtf8(bash.readAllStandardError());
        QFile reached(dir.filePath(QStringLiteral("build-reached")));
        if (c.accepted) {
            // Exit code 3 shows that the script reached the build step and passed its status on.
            EXPECT_EQ(bash.exitCode(), 3) << error.toStdString();
            ASSERT_TRUE(reached.open(QIODevice::ReadOnly));
            // The arguments handed to the build step must contain the editor's name.
            EXPECT_TRUE(reached.readAll().contains("KALVEN_Editor"));
        } else {
            EXPECT_NE(bash.exitCode(), 0);
            // Only no option, or exactly one of --simulated and --ftdi, is accepted; every other
            // case gets exactly this usage line on stderr.
            EXPECT_EQ(error, QStringLiteral("usage: bash scripts/run-editor.sh [--simulated | --ftdi]\n"));
            // The refusal comes before the build step is reached.
            EXPECT_FALSE(reached.exists());
        }
    }
}

}  // namespace
