#include "protocol/bootloader_protocol.h"
#include "protocol/editor_error.h"
#include "protocol/hex_codec.h"
#include "support/bootloader_bytes.h"
#include "support/editor_fixture.h"
#include "support/test_bytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace protocol;
using Fault = sim::Bootloader::Fault;

namespace {


// Byte k is k * 7 mod 251, so that every chunk differs.
QByteArray image(int size)
{
    QByteArray bytes(size, '\0');
    for (int k = 0; k < size; ++k)
        bytes[k] = char(k * 7 % 251);
    return bytes;
}

FirmwareUpgradeUnit unitFor(const QByteArray &bytes, QStringList *log = nullptr)
{
    FirmwareUpgradeUnit unit;
    unit.FirmwareSize = std::uint32_t(bytes.size());
    unit.FirmwareHex = protocol::hex::fromBytes(bytes);
    SplitFirmwareIntoChunks(unit, [log](const QString &line) {
        if (log)
            *log << line;
    });
    return unit;
}

TEST(FirmwareChunks, SizesAndTheLastChunk)
{
    const struct {
        int size;
        int chunks;
        int lastChunk;
        QStringList log;
    } cases[] = {
        {24296, 95, 232,
         {"num of chunks: 94", "num of byte last chunk: 232", "num of bytes last chunk: 232"}},
        {27164, 107, 28, {"num of chunks: 106", "num of byte last chunk: 28", "num of bytes last chunk: 28"}},
        {512, 2, 256, {"num of chunks: 2", "num of byte last chunk: 0", "num of bytes last chunk: 256"}},
        {1, 1, 1, {"num of chunks: 0", "num of byte last chunk: 1", "num of bytes last chunk: 1"}},
        {0, 0, 0, {"num of chunks: 0", "num of byte last chunk: 0"}},
        // Up to the hardware-revision record's page.
        {130048, 508, 256, {"num of chunks: 508", "num of byte last chunk: 0", "num of bytes last chunk: 256"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray bytes = image(c.size);
        QStringList log;
        const FirmwareUpgradeUnit unit = unitFor(bytes, &log);
        EXPECT_EQ(log, c.log);
        ASSERT_EQ(unit.ChunkCount, c.chunks);
        QByteArray joined;
        for (int i = 0; i < unit.ChunkCount; ++i) {
            const int n = chunkSize(unit, i);
            EXPECT_EQ(n, i + 1 < c.chunks ? 256 : c.lastChunk);
            joined += QByteArray(reinterpret_cast<const char *>(unit.ChunkData[size_t(i)].data()), n);
        }
        EXPECT_EQ(joined, bytes);
    }
}

TEST(FirmwareChunks, ImageThatReachesTheRevisionRecordIsRefused)
{
    const FirmwareUpgradeUnit largest = unitFor(image(130048));
    EXPECT_EQ(0x08000000u + 256u * (largest.ChunkCount - 1u) + std::uint32_t(chunkSize(largest, 507)),
              0x0801FC00u);

    for (const int size : {130049, 131072, 131073}) {
        SCOPED_TRACE(size);
        QStringList log;
        FirmwareUpgradeUnit unit;
        unit.FirmwareName = QStringLiteral("Firmware_9");
        unit.FirmwareSize = std::uint32_t(size);
        unit.FirmwareHex = hex::fromBytes(image(size));
        try {
            SplitFirmwareIntoChunks(unit, [&log](const QString &line) { log << line; });
            ADD_FAILURE() << "accepted";
        } catch (const protocol::EditorError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("The firmware image Firmware_9 has %1 bytes, more than the 130048 "
                                                  "bytes before the pedal's hardware-revision record. Nothing was "
                                                  "sent to the pedal.")
                                       .arg(size));
        }
        EXPECT_TRUE(log.isEmpty());
        EXPECT_EQ(unit.ChunkCount, 0);
    }
}

TEST(BootloaderChecksums, AddressAndChunk)
{
    const struct {
        std::uint32_t address;
        std::uint8_t checksum;
    } addresses[] = {{0x08000000, 0x08}, {0x08005E00, 0x56}, {0x0801FC00, 0xF5}, {0x12345678, 0x08}};
    for (const auto &a : addresses)
        EXPECT_EQ(AddressChecksum(a.address), a.checksum) << std::hex << a.address;

    const FirmwareUpgradeUnit unit = unitFor(hexBytes("01 02 04 08") + QByteArray(252, '\0') + hexBytes("10 20 40"));
    EXPECT_EQ(ChunkChecksum(unit, 0, 0xFF), 0xFF ^ 0x0F);
    EXPECT_EQ(ChunkChecksum(unit, 0, 0x01), 0x01 ^ 0x03);  // only the first two bytes count
    EXPECT_EQ(ChunkChecksum(unit, 1, 0x02), 0x02 ^ 0x70);
}

// The bootloader greeted by Connect (its step 1), then the protocol run.
class BootloaderProtocolTest : public EditorTest {
protected:
    void SetUp() override
    {
        start();
        pedal.setBootloaderMode(true);
        app->main.FirmwareUpgradeMode = true;
        connectPedal();
        pedal.clearWritten();
    }

    // Erase, chunks, record for `revision` and go, as the window runs them.
    void run(FirmwareUpgradeUnit &unit, int revision)
    {
        auto session = app->exchange.begin();
        ASSERT_TRUE(session);
        BootloaderLink link{*session, unit, [this](const QString &line) { app->addToMemo(line); },
                            [this](int maximum) { progress.push_back({maximum, -1}); },
                            [this](int value) { progress.push_back({progress.back().first, value}); }};
        EraseFlash(link);
        WriteFirmwareChunks(link);
        WriteHardwareRevision(link, revision);
        SendGoCommand(link);
    }

    // A new editor and a bootloader restarted into its greeting.
    void restartEditor()
    {
        if (pedal.isOpen())
            main().menuDisconnect->trigger();
        TearDown();
        dialogs.clear();
        SetUp();
    }

    // The log without the counts of received bytes, joined for readable failures.
    QString protocolLog(int last) const
    {
        QStringList lines = log();
        lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("num of bytes received")); });
        return lines.mid(lines.size() - last).join(QLatin1Char('|'));
    }

    QByteArray sentFor(const QByteArray &bytes, int revision)
    {
        QByteArray all;
        for (const QByteArray &step : sim_test::imageRun(bytes, revision))
            all += step;
        return all;
    }

    std::vector<std::pair<int, int>> progress;
};

TEST_F(BootloaderProtocolTest, RunWritesTheImageTheRecordAndStartsIt)
{
    const QByteArray bytes = image(600);
    FirmwareUpgradeUnit unit = unitFor(bytes);
    run(unit, 5);

    EXPECT_EQ(pedal.written(), sentFor(bytes, 5));
    const sim::Bootloader &loader = pedal.bootloader();
    EXPECT_EQ(loader.flash(0x08000000, 600), bytes);
    EXPECT_EQ(loader.flash(0x0801FC00, 8), hexBytes("05 00000000000000"));
    EXPECT_EQ(loader.goAddress(), 0x08000000u);
    EXPECT_EQ(unit.FlashAddress, 0x08000000u);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{3, -1}, {3, 0}, {3, 1}, {3, 2}}));

    const QStringList lines = log();
    const QStringList lastChunk = {"SEND WRITE COMMAND", "received: 79", "ACK", "SEND ADDRESS + CHECKSUM",
                                   "Address: 08000200", "address checksum: 0A", "received: 79", "ACK",
                                   "SEND N BYTE + DATA + CHECKSUM", "N_byte: 57", "chunk size: 88",
                                   "data checksum: " + QStringLiteral("%1").arg(uint(ChunkChecksum(unit, 2, 0x57)), 2, 16, QLatin1Char('0')).toUpper(),
                                   "received: 79", "ACK", "", "SEND WRITE COMMAND"};
    EXPECT_TRUE(protocolLog(int(lines.size())).contains(lastChunk.join(QLatin1Char('|'))));
    const QStringList tail = {"", "SEND GO COMMAND", "received: 79", "ACK", "SEND ADDRESS + CHECKSUM",
                              "Address: 08000000", "address checksum: 08", "received: 79", "ACK"};
    EXPECT_EQ(protocolLog(int(tail.size())), tail.join(QLatin1Char('|')));
    EXPECT_TRUE(lines.contains(QStringLiteral("Address: 0801FC00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("address checksum: F5")));
}

TEST_F(BootloaderProtocolTest, EmptyImageStillErasesWritesTheRecordAndGoes)
{
    FirmwareUpgradeUnit unit = unitFor(QByteArray());
    run(unit, 4);
    EXPECT_EQ(pedal.written(), sentFor(QByteArray(), 4));
    EXPECT_TRUE(pedal.written().contains(hexBytes("0801FC00F5 07 04 00000000000000 03")));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, -1}}));
    EXPECT_EQ(pedal.bootloader().goAddress(), 0x08000000u);
}

// Steps of a 600-byte image after the sync (1): erase 2-3, chunk i 4+3i to 6+3i,
// the record 13-15, go 16-17.
TEST_F(BootloaderProtocolTest, FirstAnswerThatIsNotAckStopsTheRun)
{
    const QByteArray bytes = image(600);
    const std::vector<QByteArray> steps = sim_test::imageRun(bytes, 4);
    const struct {
        const char *name;
        int step;
        Fault fault;
        const char *failed;
        QStringList lastLines;
    } cases[] = {
        {"refused erase", 3, Fault::nack, "the erase of the flash", {"received: 1F", "NOT ACK"}},
        {"refused data of a middle chunk", 9, Fault::nack, "the data of chunk 2 of 3", {"received: 1F", "NOT ACK"}},
        {"refused record", 15, Fault::nack, "the hardware-revision record", {"received: 1F", "NOT ACK"}},
        {"silent address", 8, Fault::silence, "the address of chunk 2 of 3", {"received: "}},
        {"silent data of the first chunk", 6, Fault::silence, "the data of chunk 1 of 3", {"received: "}},
        {"refused write command of the last chunk", 10, Fault::nack, "the write command for chunk 3 of 3",
         {"received: 1F", "NOT ACK"}},
        {"refused go address", 17, Fault::nack, "the go address", {"received: 1F", "NOT ACK"}},
        {"silent go", 16, Fault::silence, "the go command", {"received: "}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restartEditor();
        pedal.bootloader().failAt(c.step, c.fault);
        FirmwareUpgradeUnit unit = unitFor(bytes);
        QString failed;
        try {
            run(unit, 4);
        } catch (const BootloaderStepFailed &e) {
            failed = e.step;
        }
        EXPECT_EQ(failed, QString::fromLatin1(c.failed));
        QByteArray upToTheStep;
        for (int i = 0; i + 2 <= c.step; ++i)
            upToTheStep += steps[size_t(i)];
        EXPECT_EQ(pedal.written(), upToTheStep);
        EXPECT_EQ(protocolLog(int(c.lastLines.size())), c.lastLines.join(QLatin1Char('|')));
        EXPECT_FALSE(pedal.bootloader().goAddress());
    }
}

// From the simulated pedal's trace: every byte written, every answer read, and
// how long after the one before each came. Lower bounds only.
TEST_F(BootloaderProtocolTest, PausesAndTheBusyLoopComeBeforeEachByteAndAnswer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    ASSERT_TRUE(pedal.setTraceFile(path));
    const QByteArray bytes = image(300);
    FirmwareUpgradeUnit unit = unitFor(bytes);
    run(unit, 4);

    struct Event {
        double ms;
        bool answer;
    };
    std::vector<Event> events;
    QFile trace(path);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QByteArray &line : trace.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        ASSERT_GE(fields.size(), 4) << line.toStdString();
        events.push_back({fields[0].toDouble(), fields[2] == "pedal>host"});
    }

    // Per step: the least gap before each of its bytes after the first, and
    // before its answer. A data block's bytes follow the busy loop, bar the
    // first (after the count byte's pause).
    constexpr double kBusyLoop = 0.01;
    enum Kind { Erase, Command, Data, Go };
    std::vector<Kind> kinds = {Erase, Erase};
    for (int chunk = 0; chunk < 2; ++chunk)
        kinds.insert(kinds.end(), {Command, Command, Data});
    kinds.insert(kinds.end(), {Command, Command, Command, Go, Go});
    const std::vector<QByteArray> steps = sim_test::imageRun(bytes, 4);
    ASSERT_EQ(kinds.size(), steps.size());

    std::size_t at = 0;
    for (std::size_t step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE(step);
        const int n = int(steps[step].size());
        ASSERT_LE(at + std::size_t(n) + 1, events.size());
        if (step > 0 && kinds[step] == Erase) {  // a pause before every erase byte
            EXPECT_GE(events[at].ms - events[at - 1].ms, 1.0);
        }
        for (int k = 1; k < n; ++k) {
            const Event &byte = events[at + std::size_t(k)];
            ASSERT_FALSE(byte.answer);
            const double least = kinds[step] == Data && k > 1 ? kBusyLoop : 1.0;
            EXPECT_GE(byte.ms - events[at + std::size_t(k) - 1].ms, least) << "byte " << k;
        }
        const Event &answer = events[at + std::size_t(n)];
        ASSERT_TRUE(answer.answer);
        const double least = kinds[step] == Data ? 1.0 : kinds[step] == Go ? 100.0 : 20.0;
        EXPECT_GE(answer.ms - events[at + std::size_t(n) - 1].ms, least) << "answer";
        at += std::size_t(n) + 1;
    }
    EXPECT_EQ(at, events.size());
}

TEST_F(BootloaderProtocolTest, DisconnectEndsAWaitForASilentBootloader)
{
    pedal.setSilent(true);
    QTimer::singleShot(30, &main(), [this] { main().menuDisconnect->trigger(); });
    FirmwareUpgradeUnit unit = unitFor(image(4));
    EXPECT_THROW(run(unit, 4), BootloaderStepFailed);
    EXPECT_EQ(pedal.written(), hexBytes("43BC"));
}

}  // namespace
