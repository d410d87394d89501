#include "app/driver_factory.h"
#include "app/installation_settings.h"
#include "pedal_sim/simulated_pedal.h"
#include "usb_link/libftdi_driver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QString writeIni(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("KALVEN_Editor.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(InstallationSettings, MissingFileMeansTheRealPedal)
{
    QTemporaryDir dir;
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
    const InstallationSettings settings = InstallationSettings::load(writeIni(
        dir, "[usb]\nbackend=simulated\n[simulated]\ntrace_file=" + trace.toUtf8() +
                 "\n[version_check]\nhost=updates.example.org\n"));
    EXPECT_EQ(settings.backend, InstallationSettings::Backend::Simulated);
    EXPECT_EQ(settings.versionHost, QStringLiteral("updates.example.org"));

    auto driver = createDriver(settings);
    ASSERT_NE(dynamic_cast<sim::SimulatedPedal *>(driver.get()), nullptr);
    usb::Handle handle = 0;
    ASSERT_EQ(driver->openBySerialNumber("KV230X01", handle), usb::status::ok);
    const std::uint8_t sync = 0x7F;
    std::uint32_t written = 0;
    driver->write(handle, &sync, 1, written);
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("7F"));
}

TEST(InstallationSettings, SimulatedPedalCanStartInItsBootloader)
{
    const struct {
        const char *line;
        bool bootloader;
    } cases[] = {{"bootloader=true", true}, {"bootloader=false", false}, {"", false}};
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
    const InstallationSettings settings = InstallationSettings::load(writeIni(dir, "[usb]\nbackend=serial\n"));
    EXPECT_EQ(settings.backend, InstallationSettings::Backend::Ftdi);
}

}  // namespace
