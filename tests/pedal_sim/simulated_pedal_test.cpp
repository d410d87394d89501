/*
 * Tests the SimulatedPedal that the other tests drive. It covers how queued replies become
 * readable through polls and reads, how an effect-image upload ends and what it answers, and
 * line-rate timing. It also covers device listing and handles, dropping off the bus, injected call
 * failures, the EEPROM image and the trace file. The fixture opens the one listed device once. Its
 * helpers build a short-lived Host on the fixture's handle for each call, so each helper call
 * expects usb::status::ok.
 */
#include "pedal_sim/simulated_pedal.h"
#include "pedal_sim/pedal_host.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using sim::Call;
using sim::Reply;
using sim::SimulatedPedal;
using sim_test::Host;
namespace status = usb::status;

namespace {

// An effect image stating `stated` bytes and holding `held`; byte k >= 3 is k mod 256.
QByteArray effectImage(int stated, int held)
{
    // Bytes 0 to 2 hold the stated length, high byte first, so effectImage(2176, 2048) starts 00
    // 08 80.
    QByteArray image(held, '\0');
    image[0] = char(stated >> 16);
    image[1] = char(stated >> 8);
    image[2] = char(stated);
    // char(k) keeps the low byte, so byte 300 is 44.
    for (int k = 3; k < held; ++k)
        image[k] = char(k);
    return image;
}

// A word's two characters, high byte first, as the editor's EEPROM dump reads them.
QByteArray eepromText(const sim::EepromImage &image, int first, int last)
{
    QByteArray text;
    for (int i = first; i <= last; ++i) {
        text += char(image[size_t(i)] >> 8);
        text += char(image[size_t(i)] & 0xFF);
    }
    return text;
}

class SimulatedPedalTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pedal.openBySerialNumber("KV230X01", handle), status::ok); }

    std::uint32_t poll() { return Host{pedal, handle}.poll(); }
    QByteArray read(std::uint32_t count = 65536) { return Host{pedal, handle}.read(count); }
    void send(const QByteArray &bytes) { Host{pedal, handle}.send(bytes); }

    SimulatedPedal pedal;
    usb::Handle handle = 0;
};

TEST_F(SimulatedPedalTest, FirstPartWaitsForPollsAndEachFurtherPartForTheReads)
{
    // The 2 makes two polls return 0 before the first part, "ab", becomes readable. "cde" follows
    // only once "ab" is read out.
    pedal.queueReply(Reply{{"ab", "cde"}, 2});
    EXPECT_EQ(poll(), 0u);
    EXPECT_EQ(poll(), 0u);
    EXPECT_EQ(poll(), 2u);
    EXPECT_EQ(read(1), "a");
    EXPECT_EQ(poll(), 1u);  // the second part waits until the first is read out
    EXPECT_EQ(read(), "b");
    EXPECT_EQ(poll(), 3u);
    // A read larger than the part returns just its 3 bytes, and the empty read after it shows that
    // nothing is left.
    EXPECT_EQ(read(17), "cde");
    EXPECT_EQ(read(), "");
}

TEST_F(SimulatedPedalTest, NextReplyCountsPollsOnlyOnceThePreviousIsReadOut)
{
    pedal.queueReply(Reply::whole("A"));
    pedal.queueReply(Reply::whole("B", 1));
    EXPECT_EQ(poll(), 1u);
    EXPECT_EQ(poll(), 1u);  // polls while A is readable do not count for B
    EXPECT_EQ(read(), "A");
    // Only now does B's one-poll delay start counting.
    EXPECT_EQ(poll(), 0u);
    EXPECT_EQ(poll(), 1u);
    EXPECT_EQ(read(), "B");
}

TEST_F(SimulatedPedalTest, PurgeRxDropsWhatIsReadableButNotWhatIsPending)
{
    pedal.queueReply(Reply::whole("old"));
    pedal.queueReply(Reply::whole("new", 1));
    EXPECT_EQ(poll(), 3u);
    // Drops the readable "old", while "new" still waits out its one poll.
    EXPECT_EQ(pedal.purge(handle, usb::purgeRx), status::ok);
    EXPECT_EQ(poll(), 0u);
    EXPECT_EQ(poll(), 3u);
    EXPECT_EQ(read(), "new");
    EXPECT_EQ(pedal.purgeCount(usb::purgeRx), 1);
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 0);
}

TEST_F(SimulatedPedalTest, UploadEndsWhenTheStatedLengthHasArrived)
{
    const QByteArray image = effectImage(70, 70);
    send(image.left(40));
    EXPECT_EQ(pedal.uploadCount(), 0);
    send(image.mid(40));
    // The second write brings the total to 40 + 30 = 70 bytes, the stated length, so the upload
    // ends at once.
    EXPECT_EQ(pedal.uploadCount(), 1);
    EXPECT_EQ(pedal.lastUpload(), image);
    EXPECT_EQ(read(), "Upload OK: 70\r\n");
}

TEST_F(SimulatedPedalTest, QuietLineEndsAnUploadShorterThanItStates)
{
    send(QByteArray());  // a write of nothing starts no upload
    EXPECT_EQ(poll(), 0u);
    EXPECT_EQ(pedal.uploadCount(), 0);

    const QByteArray image = effectImage(2176, 2048);
    send(image);
    EXPECT_EQ(pedal.uploadCount(), 0);
    // Only 2048 of the stated 2176 bytes arrived. The next poll on a quiet line ends the upload,
    // and its 17-byte answer is already queued: "Upload OK: " is 11 bytes, "2048" is 4 and CR LF
    // is 2.
    EXPECT_EQ(poll(), 17u);  // the poll that ends the upload already sees the answer
    EXPECT_EQ(pedal.uploadCount(), 1);
    EXPECT_EQ(pedal.lastUpload(), image);
    EXPECT_EQ(read(), "Upload OK: 2048\r\n");
}

// At line rate a reply comes whole once its last byte is in, as the chip hands
// it over, and the link is told when it is queued and again when it is in.
TEST_F(SimulatedPedalTest, AtLineRateAReplyTakesItsLineTimeAndTheLinkIsToldWhenItIsIn)
{
    int notices = 0;
    pedal.setReceiveNotifier([&notices] { ++notices; });
    pedal.setLineRateTiming(true);
    // 115200 baud at ten bits a byte gives 11520 bytes/s.
    const QByteArray reply(1152, 'r');  // 100 ms at 11520 bytes/s
    QElapsedTimer clock;
    clock.start();
    pedal.queueReply(Reply::whole(reply));
    EXPECT_EQ(notices, 1);
    // A slow poll may already see the reply. Otherwise the test waits for the second notice, which
    // comes once the last byte is in.
    if (poll() == 0) {
        ASSERT_TRUE(QTest::qWaitFor([&notices] { return notices >= 2; }, 10000));
    }
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_EQ(poll(), 1152u);
    EXPECT_EQ(read(), reply);
    pedal.setReceiveNotifier(nullptr);
}

// A write returns once all its bytes but the last are on the line.
TEST_F(SimulatedPedalTest, AtLineRateAWriteTakesTheLineTimeOfAllButItsLastByte)
{
    pedal.setLineRateTiming(true);
    QElapsedTimer clock;
    clock.start();
    send(QByteArray(117, 'x'));  // 116 bytes: 10.07 ms
    EXPECT_GE(clock.elapsed(), 10);
    // Together the two writes span 117 bytes, so this call returns no sooner than 117 bytes' line
    // time, 10156250 ns.
    send(QByteArray(1, 'x'));  // waits for the line: the last byte before it is still going out
    EXPECT_GE(clock.nsecsElapsed(), 117 * 10'000'000'000LL / 115200);
}

TEST_F(SimulatedPedalTest, ParameterAddressesComeFromBothAddressBlocks)
{
    // Byte k is k mod 256. Control c of the first block reads bytes 3+2c and 4+2c, so control 1 is
    // 0x0506. The second block starts at byte 49, so control 16 is 0x3132 and control 23 is
    // 0x3F40.
    send(effectImage(2048, 2048));
    ASSERT_EQ(pedal.uploadCount(), 1);
    const struct { int control; std::uint16_t address; } full[] = {
        {0, 0x0304}, {1, 0x0506}, {15, 0x2122}, {16, 0x3132}, {23, 0x3F40}};
    for (const auto &c : full)
        EXPECT_EQ(pedal.parameterAddresses()[size_t(c.control)], c.address) << c.control;

    // An upload that ends early leaves the missing bytes 0.
    send(effectImage(2048, 50));
    // Only 50 of the 2048 stated bytes arrive, so this poll ends the upload. Byte 49 is 0x31 and
    // byte 50 is missing, which gives control 16 the value 0x3100.
    poll();
    ASSERT_EQ(pedal.uploadCount(), 2);
    EXPECT_EQ(pedal.parameterAddresses()[15], 0x2122);
    EXPECT_EQ(pedal.parameterAddresses()[16], 0x3100);
    EXPECT_EQ(pedal.parameterAddresses()[17], 0);
}

TEST(SimulatedPedal, UploadReplyCanBeReplacedOrSuppressed)
{
    const struct {
        const char *name;
        std::function<void(SimulatedPedal &)> setUp;
        QByteArray expected;
    } cases[] = {
        {"replaced", [](SimulatedPedal &p) { p.setUploadReply(Reply::whole("Done")); }, "Done"},
        {"no answer", [](SimulatedPedal &p) { p.setUploadReply(std::nullopt); }, ""},
        {"silent keeps scripted replies",
         [](SimulatedPedal &p) {
             // A silent pedal still delivers a queued reply, and the upload is still counted.
             p.setSilent(true);
             p.queueReply(Reply::whole("scripted"));
         },
         "scripted"},
    };
    for (const auto &c : cases) {
        SimulatedPedal fresh;
        Host host{fresh};
        ASSERT_EQ(fresh.openBySerialNumber("KV230X01", host.handle), status::ok);
        // Each case runs on a fresh pedal, so a setting from one case cannot carry into the next.
        c.setUp(fresh);
        host.send(effectImage(100, 100));
        EXPECT_EQ(host.read(), c.expected) << c.name;
        EXPECT_EQ(fresh.uploadCount(), 1) << c.name;
    }
}

TEST_F(SimulatedPedalTest, SyncByteIsAnsweredOnlyInBootloaderMode)
{
    const struct {
        const char *name;
        bool bootloader;
        std::optional<std::optional<std::uint8_t>> answer;  // outer nullopt: the default
        QByteArray expected;
    } cases[] = {
        {"acknowledge by default", true, std::nullopt, "\x79"},
        {"refusal", true, std::optional<std::uint8_t>(0x1F), "\x1F"},
        {"no answer", true, std::optional<std::uint8_t>(), ""},
        {"not in bootloader mode", false, std::nullopt, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pedal.setBootloaderMode(c.bootloader);
        // setSyncAnswer is called only when the outer optional is engaged. Its inner value is the
        // answer byte, or none for no answer.
        if (c.answer)
            pedal.setSyncAnswer(*c.answer);
        send("\x7F");
        EXPECT_EQ(poll(), std::uint32_t(c.expected.size()));
        EXPECT_EQ(read(), c.expected);
    }
}

TEST_F(SimulatedPedalTest, OpenListsAndHandles)
{
    char text[usb::kListBufferSize];
    ASSERT_EQ(pedal.serialNumberByIndex(0, text), status::ok);
    EXPECT_STREQ(text, "KV230X01");
    ASSERT_EQ(pedal.descriptionByIndex(0, text), status::ok);
    EXPECT_STREQ(text, "FT230X Basic UART");
    // Index 1 is not found because only one device is listed.
    EXPECT_EQ(pedal.descriptionByIndex(1, text), status::deviceNotFound);

    usb::Handle other = 42;
    // The serial number must match in full. A prefix or an empty string fails and leaves the
    // handle at 42.
    EXPECT_EQ(pedal.openBySerialNumber("KV230X0", other), status::deviceNotFound);
    EXPECT_EQ(pedal.openBySerialNumber("", other), status::deviceNotFound);
    EXPECT_EQ(other, 42u);
    // The device is already open through the fixture's handle, so a second open is refused.
    EXPECT_EQ(pedal.openBySerialNumber("KV230X01", other), status::deviceNotOpened);
    EXPECT_EQ(pedal.close(handle + 1), status::invalidHandle);

    EXPECT_EQ(pedal.close(handle), status::ok);
    std::uint32_t queued = 0;
    EXPECT_EQ(pedal.queueStatus(handle, queued), status::invalidHandle);
    // After close, the same device opens again under a new handle.
    EXPECT_EQ(pedal.openBySerialNumber("KV230X01", other), status::ok);
    EXPECT_NE(other, handle);
}

TEST_F(SimulatedPedalTest, DroppedPedalFailsEveryCallButClose)
{
    pedal.dropOffBus();
    std::uint32_t count = 9;
    // A dropped pedal lists no devices, so count goes from 9 to 0.
    EXPECT_EQ(pedal.deviceCount(count), status::ok);
    EXPECT_EQ(count, 0u);

    std::uint8_t byte = 0x05;
    std::uint16_t word = 0;
    EXPECT_EQ(pedal.queueStatus(handle, count), status::ioError);
    EXPECT_EQ(pedal.read(handle, &byte, 1, count), status::ioError);
    EXPECT_EQ(pedal.write(handle, &byte, 1, count), status::ioError);
    EXPECT_EQ(pedal.purge(handle, usb::purgeRx), status::ioError);
    EXPECT_EQ(pedal.readEepromWord(handle, 1, word), status::ioError);
    EXPECT_TRUE(pedal.written().isEmpty());

    EXPECT_EQ(pedal.close(handle), status::ok);
    EXPECT_FALSE(pedal.isOpen());
    EXPECT_EQ(pedal.queueStatus(handle, count), status::invalidHandle);

    // Back on the bus, the default device can be opened again.
    pedal.setDevices({sim::defaultPedalDevice()});
    usb::Handle again = 0;
    ASSERT_EQ(pedal.openBySerialNumber("KV230X01", again), status::ok);
    EXPECT_EQ(pedal.queueStatus(again, count), status::ok);
}

TEST_F(SimulatedPedalTest, InjectedFailuresSkipThenFailWithoutEffect)
{
    pedal.queueReply(Reply::whole("xy"));
    // queueStatus succeeds once, then fails twice. Read and write fail at their next call, and the
    // later calls below succeed.
    pedal.failCall(Call::queueStatus, status::ioError, 1, 2);
    pedal.failCall(Call::read, status::otherError);
    pedal.failCall(Call::write, status::failedToWrite);

    const usb::Status expected[] = {status::ok, status::ioError, status::ioError, status::ok};
    for (const usb::Status want : expected) {
        std::uint32_t queued = 99;
        EXPECT_EQ(pedal.queueStatus(handle, queued), want);
        // A failed call reports 0 queued. The 2 bytes of "xy" stay queued for the calls that
        // succeed.
        EXPECT_EQ(queued, want == status::ok ? 2u : 0u);
    }

    std::uint8_t buffer[8];
    std::uint32_t count = 99;
    EXPECT_EQ(pedal.read(handle, buffer, 8, count), status::otherError);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(read(), "xy");

    EXPECT_EQ(pedal.write(handle, buffer, 1, count), status::failedToWrite);
    EXPECT_TRUE(pedal.written().isEmpty());
    send("\x05");
    EXPECT_EQ(pedal.written(), "\x05");
}

TEST(EepromImage, TextsSitWhereTheDumpLooksForThem)
{
    const sim::EepromImage image = sim::makeEepromImage("KALVEN", "FT230X Basic UART", "KV230X01");
    EXPECT_EQ(image[1], 0x0403);
    EXPECT_EQ(image[2], 0x6015);
    // The six manufacturer characters, the mark and a zero fill words 81 to 84, two characters a
    // word. The 17-character description and its zero fill words 85 to 93. The serial starts at
    // word 105.
    EXPECT_EQ(eepromText(image, 81, 84), QByteArray("KALVEN$\0", 8));
    EXPECT_EQ(eepromText(image, 85, 93), QByteArray("FT230X Basic UART\0", 18));
    EXPECT_EQ(eepromText(image, 105, 112), QByteArray("KV230X01") + QByteArray(8, '\0'));

    // An even manufacturer puts the mark in a word of its own; a long description stops at 103.
    const sim::EepromImage even = sim::makeEepromImage("ABCD", QByteArray(60, 'D'), "S");
    EXPECT_EQ(eepromText(even, 81, 83), QByteArray("ABCD$\0", 6));
    EXPECT_EQ(eepromText(even, 84, 103), QByteArray(40, 'D'));
    // Sixty characters cannot all fit: words 84 to 103 take 40 of them, and word 104 does not
    // continue them.
    EXPECT_NE(eepromText(even, 104, 104), "DD");
    EXPECT_EQ(eepromText(even, 105, 106), QByteArray("S\0\0\0", 4));
}

TEST_F(SimulatedPedalTest, EepromWordsComeFromTheOpenDevice)
{
    std::uint16_t word = 0;
    ASSERT_EQ(pedal.readEepromWord(handle, 81, word), status::ok);
    // Word 81 holds the manufacturer's first two characters, high byte first.
    EXPECT_EQ(word, 'K' << 8 | 'A');
    // Word 128 cannot be read.
    EXPECT_EQ(pedal.readEepromWord(handle, 128, word), status::eepromReadFailed);
}

TEST_F(SimulatedPedalTest, TraceHasOneLinePerCallEachWay)
{
    QTemporaryDir dir;
    // A file in a directory that does not exist cannot be opened, so setTraceFile returns false.
    EXPECT_FALSE(pedal.setTraceFile(dir.filePath("missing/trace.txt")));
    const QString path = dir.filePath("trace.txt");
    ASSERT_TRUE(pedal.setTraceFile(path));

    pedal.setBootloaderMode(true);
    send("\x7F");
    EXPECT_EQ(read(), "\x79");
    EXPECT_EQ(read(), "");  // nothing read, nothing traced
    pedal.setBootloaderMode(false);
    send(QByteArray("\x02\x0a", 2));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Each traced call becomes one line, and blank lines are skipped.
    const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const char *expected[] = {"host>pedal  7F", "pedal>host  79", "host>pedal  02 0A"};
    for (int i = 0; i < 3; ++i) {
        // A line holds a right-aligned time in ms with three decimals, two spaces, the direction,
        // two spaces and the bytes in upper-case hex.
        const QRegularExpression line("^ *\\d+\\.\\d{3} ms  " + QRegularExpression::escape(expected[i]) + "$");
        EXPECT_TRUE(line.match(lines[i]).hasMatch()) << lines[i].toStdString();
    }
}

}  // namespace
