#include "protocol/bootloader_protocol.h"
#include "protocol/editor_error.h"
#include "protocol/hex_codec.h"
#include "support/bootloader_bytes.h"
#include "support/editor_fixture.h"
#include "support/test_bytes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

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

// The unit as the window leaves it for a run: the image loaded, nothing split yet.
FirmwareUpgradeUnit unitFor(const QByteArray &bytes, int revision = 4)
{
    FirmwareUpgradeUnit unit;
    unit.FirmwareName = QStringLiteral("Firmware_%1").arg(revision);
    unit.HardwareRevision = revision;
    unit.FirmwareSize = std::uint32_t(bytes.size());
    unit.FirmwareHex = protocol::hex::fromBytes(bytes);
    return unit;
}

FirmwareUpgradeUnit splitUnit(const QByteArray &bytes, QStringList *log = nullptr)
{
    FirmwareUpgradeUnit unit = unitFor(bytes);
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
        {4, 1, 4, {"num of chunks: 0", "num of byte last chunk: 4", "num of bytes last chunk: 4"}},
        // Up to the hardware-revision record's page.
        {130048, 508, 256, {"num of chunks: 508", "num of byte last chunk: 0", "num of bytes last chunk: 256"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray bytes = image(c.size);
        QStringList log;
        const FirmwareUpgradeUnit unit = splitUnit(bytes, &log);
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
    const FirmwareUpgradeUnit largest = splitUnit(image(130048));
    EXPECT_EQ(0x08000000u + 256u * (largest.ChunkCount - 1u) + std::uint32_t(chunkSize(largest, 507)),
              0x0801FC00u);
}

TEST(BootloaderChecksums, AddressAndChunk)
{
    const struct {
        std::uint32_t address;
        std::uint8_t checksum;
    } addresses[] = {{0x08000000, 0x08}, {0x08005E00, 0x56}, {0x0801FC00, 0xF5}, {0x12345678, 0x08}};
    for (const auto &a : addresses)
        EXPECT_EQ(AddressChecksum(a.address), a.checksum) << std::hex << a.address;

    const FirmwareUpgradeUnit unit =
        splitUnit(hexBytes("01 02 04 08") + QByteArray(252, '\0') + hexBytes("10 20 40 80"));
    EXPECT_EQ(ChunkChecksum(unit, 0, 0xFF), 0xFF ^ 0x0F);
    EXPECT_EQ(ChunkChecksum(unit, 0, 0x01), 0x01 ^ 0x03);  // only the first two bytes count
    EXPECT_EQ(ChunkChecksum(unit, 1, 0x02), 0x02 ^ 0x70);
}

// The bootloader greeted by Connect (its step 1), then the run the window makes.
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

    FirmwareRun run(FirmwareUpgradeUnit &unit)
    {
        auto session = app->exchange.begin(PedalExchange::Peer::Bootloader);
        EXPECT_TRUE(session);
        const FirmwareRunSteps steps{[this](const QString &line) { app->addToMemo(line); },
                                     [this](int maximum) { progress.push_back({maximum, -1}); },
                                     [this](int value) { progress.push_back({progress.back().first, value}); },
                                     [this] {
                                         sentBeforeGo = pedal.written();
                                         if (atTheBox)
                                             atTheBox();
                                     }};
        return UpgradeFirmware(*session, unit, steps);
    }

    // A new editor and a bootloader restarted into its greeting, on the bus again.
    void restartEditor()
    {
        if (pedal.isOpen())
            main().menuDisconnect->trigger();
        pedal.setDevices({sim::defaultPedalDevice()});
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

    std::vector<std::pair<int, int>> progress;
    QByteArray sentBeforeGo;
    std::function<void()> atTheBox;  // where the window shows its completion box
};

// Nothing but the resync's two bytes, in turn.
bool onlyResync(const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != sim_test::resync()[i % 2])
            return false;
    }
    return true;
}

TEST_F(BootloaderProtocolTest, RunWritesTheImageTheRecordAndStartsIt)
{
    const QByteArray bytes = image(600);
    FirmwareUpgradeUnit unit = unitFor(bytes, 5);
    EXPECT_EQ(run(unit).end, FirmwareRun::End::Flashed);

    const std::vector<QByteArray> steps = sim_test::imageRun(bytes, 5);
    QByteArray all = sim_test::resync();
    for (const QByteArray &step : steps)
        all += step;
    EXPECT_EQ(pedal.written(), all);
    // Go comes after the window's step: the flash is written, the pedal not yet started.
    EXPECT_EQ(sentBeforeGo, all.left(all.size() - 7));
    const sim::Bootloader &loader = pedal.bootloader();
    EXPECT_EQ(loader.flash(0x08000000, 600), bytes);
    EXPECT_EQ(loader.flash(0x0801FC00, 8), hexBytes("05 00000000000000"));
    EXPECT_EQ(loader.goAddress(), 0x08000000u);
    EXPECT_EQ(unit.FlashAddress, 0x08000000u);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{3, -1}, {3, 0}, {3, 1}, {3, 2}}));

    const QStringList lines = log();
    EXPECT_TRUE(lines.contains(QStringLiteral("num of chunks: 2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("RESYNC: bootloader waits for a command (refused after 2 bytes)")));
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

// An empty image would erase the pedal and report success; a length that is
// not whole words would be refused at its last chunk, every time.
TEST_F(BootloaderProtocolTest, ImagesTheBootloaderCannotTakeAreRefusedBeforeAnyByte)
{
    const QString tooLarge = QStringLiteral("The firmware image Firmware_4 has %1 bytes, more than the 130048 bytes "
                                            "before the pedal's hardware-revision record. Nothing was sent to the "
                                            "pedal.");
    const QString notWords = QStringLiteral("The firmware image Firmware_4 has %1 bytes, not a multiple of 4: the "
                                            "bootloader writes whole 4-byte words. Nothing was sent to the pedal.");
    const struct {
        int size;
        int revision;
        QString error;
    } cases[] = {
        {130049, 4, tooLarge.arg(130049)},
        {131072, 4, tooLarge.arg(131072)},
        {131073, 4, tooLarge.arg(131073)},
        {0, 4, QStringLiteral("The firmware image Firmware_4 is empty. Nothing was sent to the pedal.")},
        {1, 4, notWords.arg(1)},
        {3, 4, notWords.arg(3)},
        {24297, 4, notWords.arg(24297)},
        {130046, 4, notWords.arg(130046)},
        {600, 6,
         QStringLiteral("Firmware_6 is for hardware revision 6; only revisions 4 and 5 can be written. Nothing was "
                        "sent to the pedal.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        FirmwareUpgradeUnit unit = unitFor(image(c.size), c.revision);
        QString error;
        try {
            run(unit);
            ADD_FAILURE() << "accepted";
        } catch (const EditorError &e) {
            error = e.message();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(pedal.written().isEmpty());
    }
}

// Steps of a 600-byte image after the sync (1): the resync 2, erase 3-4,
// chunk i 5+3i to 7+3i, the record 14-16, go 17-18.
TEST_F(BootloaderProtocolTest, FirstAnswerThatIsNotAckStopsTheRun)
{
    const QByteArray bytes = image(600);
    const std::vector<QByteArray> steps = sim_test::imageRun(bytes, 4);
    using End = FirmwareRun::End;
    // What follows the fault: nothing, or the resync, which the bootloader
    // refuses or not.
    enum class Then { Nothing, Refused, NotRefused };
    const struct {
        const char *name;
        int step;
        Fault fault;
        End end;
        const char *failed;
        QStringList lastLines;
        Then then;
        int driverBoxMs = 0;  // how long the user takes to dismiss a driver's box
    } cases[] = {
        {"refused erase", 4, Fault::nack, End::StepFailed, "the erase of the flash", {"received: 1F", "NOT ACK"},
         Then::Refused},
        {"refused data of a middle chunk", 10, Fault::nack, End::StepFailed, "the data of chunk 2 of 3",
         {"received: 1F", "NOT ACK"}, Then::Refused},
        {"refused record", 16, Fault::nack, End::StepFailed, "the hardware-revision record",
         {"received: 1F", "NOT ACK"}, Then::Refused},
        {"silent address", 9, Fault::silence, End::StepFailed, "the address of chunk 2 of 3", {"received: "},
         Then::Refused},
        {"silent data of the first chunk", 7, Fault::silence, End::StepFailed, "the data of chunk 1 of 3",
         {"received: "}, Then::Refused},
        {"refused write command of the last chunk", 11, Fault::nack, End::StepFailed,
         "the write command for chunk 3 of 3", {"received: 1F", "NOT ACK"}, Then::Refused},
        {"other byte for a write command", 8, Fault::otherByte, End::StepFailed, "the write command for chunk 2 of 3",
         {"received: 00"}, Then::Refused},
        {"silent go", 17, Fault::silence, End::StepFailed, "the go command", {"received: "}, Then::Refused},
        // Refused, the address leaves the bootloader waiting for a command.
        {"refused go address", 18, Fault::nack, End::StepFailed, "the go address", {"received: 1F", "NOT ACK"},
         Then::Refused},
        // Gone before the erase was sent: nothing was erased.
        {"unplugged at the erase command", 3, Fault::dropOffBus, End::NotErased, "the erase command", {"received: "},
         Then::Nothing},
        // Gone after it: the flash may be erased or half written.
        {"unplugged at the erase", 4, Fault::dropOffBus, End::PartlyWritten, "the erase of the flash",
         {"received: "}, Then::Nothing},
        {"left the bootloader at a middle chunk", 10, Fault::leave, End::PartlyWritten, "the data of chunk 2 of 3",
         {"received: "}, Then::NotRefused},
        {"unplugged at a middle chunk", 10, Fault::dropOffBus, End::PartlyWritten, "the data of chunk 2 of 3",
         {"received: "}, Then::Nothing},
        {"unplugged at the record", 16, Fault::dropOffBus, End::PartlyWritten, "the hardware-revision record",
         {"received: "}, Then::Nothing},
        // Gone once all was written, before the address of Go went out.
        {"unplugged at the go command", 17, Fault::dropOffBus, End::GoNotTaken, "the go command", {"received: "},
         Then::Nothing},
        // All of Go sent and no refusal: the jump may have been taken, so
        // nothing more may reach the new firmware.
        {"silent go address", 18, Fault::silence, End::GoUnconfirmed, "the go address", {"received: "},
         Then::Nothing},
        {"other byte for the go address", 18, Fault::otherByte, End::GoUnconfirmed, "the go address",
         {"received: 00"}, Then::Nothing},
        {"unplugged at the go address", 18, Fault::dropOffBus, End::GoUnconfirmed, "the go address", {"received: "},
         Then::Nothing},
        // The box dismissed after the answer's time limit: lost all the same.
        {"unplugged at a middle chunk, its box left open", 10, Fault::dropOffBus, End::PartlyWritten,
         "the data of chunk 2 of 3", {"received: "}, Then::Nothing, 1500},
        {"unplugged at the go address, its box left open", 18, Fault::dropOffBus, End::GoUnconfirmed,
         "the go address", {"received: "}, Then::Nothing, 1500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restartEditor();
        dialogs.shownForMs = [&c](const QString &text) {
            return text.startsWith(QLatin1String("FT_")) ? c.driverBoxMs : 0;
        };
        pedal.bootloader().failAt(c.step, c.fault);
        FirmwareUpgradeUnit unit = unitFor(bytes);
        const FirmwareRun result = run(unit);
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(result.step, QString::fromLatin1(c.failed));
        EXPECT_EQ(result.linkLost, c.fault == Fault::dropOffBus);
        EXPECT_EQ(result.received, c.lastLines.first().mid(QStringLiteral("received: ").size()));
        QByteArray upToTheStep = sim_test::resync();
        for (int i = 0; i + 3 <= c.step; ++i)
            upToTheStep += steps[size_t(i)];
        ASSERT_TRUE(pedal.written().startsWith(upToTheStep)) << pedal.written().toHex(' ').toStdString();
        const QByteArray after = pedal.written().mid(upToTheStep.size());
        if (c.then == Then::Nothing) {
            // Not even tried: no resync follows the stop.
            EXPECT_TRUE(after.isEmpty()) << after.toHex(' ').toStdString();
            EXPECT_EQ(log().last(), "Upgrade stopped: no ACK for " + QString::fromLatin1(c.failed));
        } else {
            // Only the resync follows, and it ends on the bootloader's refusal
            // or runs out of time.
            EXPECT_FALSE(after.isEmpty());
            EXPECT_TRUE(onlyResync(after)) << after.toHex(' ').toStdString();
            EXPECT_TRUE(log().last().startsWith(c.then == Then::Refused
                                                    ? QLatin1String("RESYNC: bootloader waits for a command")
                                                    : QLatin1String("RESYNC: no refusal from the bootloader")))
                << log().last().toStdString();
        }
        // A lost or garbled answer to the go address: the jump was taken.
        const bool jumped = c.step == 18 && (c.fault == Fault::silence || c.fault == Fault::otherByte);
        EXPECT_EQ(pedal.bootloader().goAddress().has_value(), jumped);
        EXPECT_TRUE(log().contains("Upgrade stopped: no ACK for " + QString::fromLatin1(c.failed)));
        const QStringList lines = log();
        const int stopped = int(lines.lastIndexOf("Upgrade stopped: no ACK for " + QString::fromLatin1(c.failed)));
        QStringList beforeStop = lines.mid(0, stopped);
        beforeStop.removeIf([](const QString &line) { return line.startsWith(QLatin1String("num of bytes")); });
        EXPECT_EQ(beforeStop.mid(beforeStop.size() - int(c.lastLines.size())), c.lastLines);
    }
}

// Asleep or gone, a bootloader that does not refuse the resync is no
// bootloader waiting for a command: nothing is erased.
TEST_F(BootloaderProtocolTest, ABootloaderThatDoesNotAnswerTheResyncIsNotErased)
{
    pedal.setSilent(true);
    FirmwareUpgradeUnit unit = unitFor(image(600));
    EXPECT_EQ(run(unit).end, FirmwareRun::End::NotErased);
    EXPECT_TRUE(onlyResync(pedal.written())) << pedal.written().toHex(' ').toStdString();
    EXPECT_TRUE(log().last().startsWith(QLatin1String("RESYNC: no refusal from the bootloader after ")));
    EXPECT_TRUE(progress.empty());
}

// From the simulated pedal's trace: every byte written, every answer read, and
// how long after the one before each came. Lower bounds only.
TEST_F(BootloaderProtocolTest, PausesAndTheBusyLoopComeBeforeEachByteAndAnswer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    ASSERT_TRUE(pedal.setTraceFile(path));
    const QByteArray bytes = image(300);
    const std::vector<QByteArray> steps = sim_test::imageRun(bytes, 4);
    // From the record's answer (after the resync's refusal and every step
    // before Go) to the completion box.
    QElapsedTimer sinceTheRecord;
    qint64 boxAfterMs = -1;
    auto answers = std::make_shared<std::size_t>(0);
    pedal.shapeAnswers(
        [&, answers](const QByteArray &answer) {
            if (++*answers == 1 + steps.size() - 2)
                sinceTheRecord.start();
            return sim::Reply::whole(answer);
        },
        sim::SimulatedPedal::Shaping::everyAnswer);
    atTheBox = [&] { boxAfterMs = sinceTheRecord.elapsed(); };
    FirmwareUpgradeUnit unit = unitFor(bytes);
    ASSERT_EQ(run(unit).end, FirmwareRun::End::Flashed);
    EXPECT_GE(boxAfterMs, 2000);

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

    // Per step: the least gap before its first byte, before each of its
    // bytes after the first, and before its answer. A data block's bytes
    // follow the busy loop, bar the first (after the count byte's pause). The
    // bootloader rests between the record and Go.
    constexpr double kBusyLoop = 0.01;
    enum Kind { Erase, Command, Data, GoCommand, GoAddress };
    std::vector<Kind> kinds = {Erase, Erase};
    for (int chunk = 0; chunk < 2; ++chunk)
        kinds.insert(kinds.end(), {Command, Command, Data});
    kinds.insert(kinds.end(), {Command, Command, Command, GoCommand, GoAddress});
    ASSERT_EQ(kinds.size(), steps.size());
    const auto leastBeforeFirstByte = [](Kind kind) {
        return kind == Erase ? 1.0 : kind == GoCommand ? 2000.0 : 0.0;
    };

    // The resync first: a byte that finds no answer, then its refusal.
    ASSERT_GE(events.size(), 3u);
    EXPECT_FALSE(events[0].answer);
    EXPECT_FALSE(events[1].answer);
    EXPECT_TRUE(events[2].answer);
    std::size_t at = 3;
    for (std::size_t step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE(step);
        const int n = int(steps[step].size());
        ASSERT_LE(at + std::size_t(n) + 1, events.size());
        EXPECT_GE(events[at].ms - events[at - 1].ms, leastBeforeFirstByte(kinds[step])) << "first byte";
        for (int k = 1; k < n; ++k) {
            const Event &byte = events[at + std::size_t(k)];
            ASSERT_FALSE(byte.answer);
            const double least = kinds[step] == Data && k > 1 ? kBusyLoop : 1.0;
            EXPECT_GE(byte.ms - events[at + std::size_t(k) - 1].ms, least) << "byte " << k;
        }
        const Event &answer = events[at + std::size_t(n)];
        ASSERT_TRUE(answer.answer);
        const double least = kinds[step] == Data ? 1.0 : kinds[step] == GoCommand || kinds[step] == GoAddress ? 100.0 : 20.0;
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
    EXPECT_EQ(run(unit).end, FirmwareRun::End::NotErased);
    EXPECT_FALSE(pedal.written().isEmpty());
    EXPECT_TRUE(onlyResync(pedal.written())) << pedal.written().toHex(' ').toStdString();
}

// A driver that cannot tell whether an answer came (here: no device open)
// ends the resync at its first failed query, whatever its box's words.
TEST_F(BootloaderProtocolTest, AQueueThatCannotBeQueriedEndsTheResync)
{
    main().menuDisconnect->trigger();
    dialogs.clear();
    FirmwareUpgradeUnit unit = unitFor(image(4));
    EXPECT_EQ(run(unit).end, FirmwareRun::End::NotErased);
    EXPECT_EQ(dialogs.texts(), (QStringList{"FT_Purge RX - Invalid handle...", "FT_Write - Invalid handle...",
                                            "FT_GetQueueStatus - Invalid handle..."}));
    EXPECT_TRUE(pedal.written().isEmpty());
}

}  // namespace
