/*
 * Runs each pedal command against the simulated pedal from ExchangeTest, as a window would, and
 * checks what was sent, the purges, the waits, the log and the reply. recordingSteps snapshots
 * what the pedal had received at the window's two callbacks, one after sending and one after the
 * pause. This shows that nothing more is sent while a command waits. Commands run inside run()
 * with a session. Failed queries are counted in queryFailures.
 */
#include "exchange_fixture.h"

#include "protocol/assignments.h"
#include "protocol/editor_error.h"
#include "protocol/effect_info.h"
#include "protocol/effect_upload.h"
#include "protocol/limits.h"
#include "protocol/parameter_values.h"
#include "protocol/read_request.h"

#include <QElapsedTimer>

namespace {

using namespace protocol;

// Each command against the simulated pedal, as a window would call it.
class EffectCommandsTest : public ExchangeTest {
protected:
    // Records what the pedal had received when each of the window's steps ran.
    CommandSteps recordingSteps()
    {
        // The first callback fires after the request is sent, the second after the pause.
        return {[this] { atSent = pedal.written(); }, [this] { atPaused = pedal.written(); }};
    }

    QByteArray atSent, atPaused;
};

// Request 05 00 goes out, then a full pause of at least 100 ms with nothing more sent, then one
// transmit purge. The reply's first line is skipped and lines two to four give the number and the
// two versions. The log records the byte count of the whole reply text.
TEST_F(EffectCommandsTest, EffectInfoAsksWaitsTheFullPauseAndReadsLinesTwoToFour)
{
    pedal.effect().setEffectNumber(43);
    pedal.effect().setEffectVersion(2);
    pedal.effect().setFirmwareVersion(17);
    QElapsedTimer clock;
    clock.start();
    const EffectInfoReply reply = run([&](protocol::PedalExchange::Session &s) { return RequestEffectInfo(s, recordingSteps()); });

    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_EQ(atSent, QByteArray("\x05\x00", 2));
    EXPECT_EQ(atPaused, atSent);
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 1);
    EXPECT_EQ(reply.effectNumber, QStringLiteral("43"));
    EXPECT_EQ(reply.effectVersion, QStringLiteral("2"));
    EXPECT_EQ(reply.firmwareVersion, QStringLiteral("17"));
    EXPECT_EQ(log.last(), QStringLiteral("num of bytes received: %1").arg(QByteArray("Vireo effect info\r\n43\r\n2\r\n17\r\n").size()));
}

// With the device closed, every field stays empty and the query counts as one failure.
TEST_F(EffectCommandsTest, EffectInfoWithoutADeviceGivesEmptyLines)
{
    exchange.UsbClose();
    const EffectInfoReply reply = run([&](protocol::PedalExchange::Session &s) { return RequestEffectInfo(s); });
    EXPECT_TRUE(reply.effectNumber.isEmpty());
    EXPECT_TRUE(reply.effectVersion.isEmpty());
    EXPECT_TRUE(reply.firmwareVersion.isEmpty());
    EXPECT_EQ(queryFailures, 1);
}

// What Assign and the limits set is what the read request brings back.
TEST_F(EffectCommandsTest, AssignmentsAndLimitsComeBackThroughTheReadRequest)
{
    // S is the control count. It sizes the assignment block, follows 02 in the read request, and
    // fixes the expected reply size.
    const int S = 4;
    AssignTableType table{};
    table[1][3] = 1;  // control 3 on EXP
    ReverseFlags reversed{};
    reversed[3] = true;
    const QByteArray block = BuildAssignmentBlock(table, reversed, S, nullptr);
    run([&](protocol::PedalExchange::Session &s) { return SendAssignments(s, block, recordingSteps()); });
    // The block goes out after the command byte 04, in one write.
    EXPECT_EQ(atSent, QByteArray(1, '\x04') + block);
    EXPECT_EQ(atPaused, atSent);
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 1);

    SetLimit(exchange, 1, MinKind, 512);
    SetLimit(exchange, 1, MaxKind, 1000);
    // One purge for the assignments and one for each of the two limits gives 3.
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 3);

    pedal.clearWritten();
    const std::optional<DecodedReply> reply = run([&](protocol::PedalExchange::Session &s) { return RequestReadBack(s, S, recordingSteps()); });
    EXPECT_EQ(atSent, QByteArray("\x02\x04", 2));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes.size(), fullReplySize(S));
    EXPECT_EQ(reply->malformedLines, 0);
    EXPECT_EQ(log.last(), QStringLiteral("num of bytes received: %1").arg(fullReplySize(S)));

    // Decoding gives back the reversed flag and both limits of pot 1. Maximum 0 was never set and
    // reads as 1023.
    const ReadBack readBack = DecodeReadReply(std::vector<std::uint8_t>(reply->bytes.cbegin(), reply->bytes.cend()), S);
    ASSERT_TRUE(readBack.whole);
    EXPECT_EQ(readBack.assignments[1][3], 1u);
    EXPECT_TRUE(readBack.reverse[3]);
    EXPECT_FALSE(readBack.reverse[1]);
    EXPECT_EQ(readBack.minimums[1], 512u);
    EXPECT_EQ(readBack.maximums[1], 1000u);
    EXPECT_EQ(readBack.maximums[0], 1023u);  // never set: the full range
}

// A move goes out at once, without a purge; during an exchange only the
// latest value of each control follows it, in control order.
TEST_F(EffectCommandsTest, SetParameterSendsAtOnceOrTheLatestOfEachControlAfterTheExchange)
{
    // Builds the bytes of a parameter move to one address with one value.
    const auto message = [](const char *address, std::int32_t value) {
        return params::SetParameterMessage(QString::fromLatin1(address), value);
    };
    // With no session held, the move is written at once and no purge runs.
    SetParameter(exchange, 3, message("0040", 512));
    EXPECT_EQ(pedal.written(), QByteArray("\x01\x00\x40\x00\x40\x00\x00", 7));
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 0);

    pedal.clearWritten();
    {
        // While a session is held, moves are queued per control and only the latest value of each
        // is kept. When it ends, control 0 goes first and then control 2 with value 3, and the
        // value 1 is never sent.
        const PedalExchange::Session held = session();
        SetParameter(exchange, 2, message("0030", 1));
        SetParameter(exchange, 0, message("0010", 2));
        SetParameter(exchange, 2, message("0030", 3));
        EXPECT_TRUE(pedal.written().isEmpty());
    }
    EXPECT_EQ(pedal.written(), message("0010", 2).bytes + message("0030", 3).bytes);
}

// The read request pauses at least 200 ms before waiting for the reply. A closed device gives no
// reply and one counted failure.
TEST_F(EffectCommandsTest, ReadRequestPausesBeforeItWaitsAndGivesNothingWhenTheWaitGivesUp)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(run([&](protocol::PedalExchange::Session &s) { return RequestReadBack(s, 1); }));
    EXPECT_GE(clock.elapsed(), 200);

    exchange.UsbClose();
    EXPECT_FALSE(run([&](protocol::PedalExchange::Session &s) { return RequestReadBack(s, 1); }));
    EXPECT_EQ(queryFailures, 1);
}

// The command byte 03 is followed by the control count, 12 = 0C. The log shows the same two bytes
// in hex.
TEST_F(EffectCommandsTest, StoreSettingsLogsAndSendsTheControlCount)
{
    run([&](protocol::PedalExchange::Session &s) { return StoreSettings(s, 12); });
    EXPECT_EQ(log, QStringList{"Store settings message (HEX): 030C"});
    EXPECT_EQ(pedal.written(), QByteArray("\x03\x0C", 2));
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 1);
    EXPECT_EQ(pedal.effect().storeCount(), 1);
}

// An image of 64 bytes that states its own length, as the carried ones do.
QString imageHex(int size = 64)
{
    // Byte 2 holds the image size, and the bytes are turned into upper-case hex text.
    QByteArray image(size, '\0');
    image[2] = char(size);
    return QString::fromLatin1(image.toHex().toUpper());
}

TEST_F(EffectCommandsTest, UploadSendsTheImageAndShowsTheAnswerAfterEachRead)
{
    // The reply arrives in two pieces, and each read fills the same 17-byte buffer. The first read
    // gives "Upload " and 10 NULs. The second writes the 4 characters of "OK\r\n" over "Uplo",
    // leaving "ad " and the NULs.
    pedal.setUploadReply(sim::Reply{{"Upload ", "OK\r\n"}});
    QStringList statuses;
    const bool answered = run([&](protocol::PedalExchange::Session &s) { return UploadEffect(s, EffectImage::fromHex(imageHex()), QStringLiteral("Fuzz"),
                                       recordingSteps(), [&](const QString &text) { statuses << text; }); });
    EXPECT_TRUE(answered);
    // All 64 image bytes were received before the first callback. An upload runs no transmit
    // purge.
    EXPECT_EQ(atSent.size(), 64);
    EXPECT_EQ(pedal.lastUpload(), QByteArray::fromHex(imageHex().toLatin1()));
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 0);
    EXPECT_EQ(log, (QStringList{"size: 64", "num of bytes: 64", "write to device"}));
    // 17 bytes each time: the second read lands over the first's start.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Upload ") + QString(10, QChar(0)),
                                     QStringLiteral("OK\r\nad ") + QString(10, QChar(0))}));
}

// Both images are refused by throwing EditorError before anything is written. The send callback
// never runs and "write to device" is never logged.
TEST_F(EffectCommandsTest, UploadRefusesAnImageThatCannotGoOutWhole)
{
    const struct {
        const char *what;
        QString hex;
        const char *error;
    } cases[] = {
        {"damaged", imageHex().left(20) + QStringLiteral("ZZ") + imageHex().mid(22),
         "The effect program Fuzz is damaged: byte 11 of 64 is not hexadecimal. Nothing was sent to the pedal."},
        {"too big", imageHex(70000), "The effect program does not fit the transmit buffer (70000 bytes)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        bool sent = false;
        try {
            run([&](protocol::PedalExchange::Session &s) { return UploadEffect(s, EffectImage::fromHex(c.hex), QStringLiteral("Fuzz"),
                         {[&] { sent = true; }, {}}, [](const QString &) {}); });
            ADD_FAILURE() << "no error";
        } catch (const protocol::EditorError &error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(c.error));
        }
        EXPECT_FALSE(sent);
        EXPECT_TRUE(pedal.written().isEmpty());
        EXPECT_FALSE(log.contains(QStringLiteral("write to device")));
    }
}

TEST_F(EffectCommandsTest, TestFileSendsEveryPairAndShowsTheWholeBuffer)
{
    const struct {
        const char *what;
        std::optional<QString> text;
        std::optional<int> converted;
        QByteArray sent;
    } cases[] = {
        {"effect info request", QStringLiteral("0500"), 2, QByteArray("\x05\x00", 2)},
        // The pair CR LF goes out as what the transmit buffer held there.
        {"text ending in CR LF", QStringLiteral("05\r\n"), 1, QByteArray("\x05\x00", 2)},
        {"no file: only the wait and the reads", std::nullopt, std::nullopt, QByteArray()},
    };
    // Each pair of hex characters in the text is sent. "05\r\n" converts only one pair, yet two
    // bytes go out, the second taken from what the transmit buffer held. Without a file nothing is
    // written, and a queued reply gives the reads something to show. Every case ends with the
    // whole 65536-character receive buffer, and no purge of either kind runs.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        pedal.clearWritten();
        if (!c.text)
            pedal.queueReply(sim::Reply::whole("late", 3));
        std::optional<int> converted;
        QStringList received;
        const bool answered = run([&](protocol::PedalExchange::Session &s) { return UploadTestFile(s, c.text, [&](int count) { converted = count; },
            [&](const QString &text) { received << text; }); });
        EXPECT_TRUE(answered);
        EXPECT_EQ(converted, c.converted);
        EXPECT_EQ(pedal.written(), c.sent);
        ASSERT_FALSE(received.isEmpty());
        EXPECT_EQ(received.last().size(), 65536);
        EXPECT_TRUE(received.last().startsWith(c.text ? QStringLiteral("Vireo effect info") : QStringLiteral("late")));
    }
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx) + pedal.purgeCount(usb::purgeRx), 0);
}

}  // namespace
