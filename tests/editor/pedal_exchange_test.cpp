/*
 * Tests of ReadReply and WaitForReply against the simulated pedal. A reply that arrives in several
 * reads is returned whole. Its byte count is logged, the receive buffer is purged, and the bytes
 * are decoded as UTF-8, or in firmware upgrade mode returned as the first byte in hex. A wait ends
 * with one error dialog when there is no device, when the user disconnects, or when the pedal
 * drops off the bus. While one exchange holds the pedal, a second one is refused.
 */
#include "support/editor_fixture.h"

#include <QTimer>

namespace {

class PedalExchangeTest : public EditorTest {
protected:
    void SetUp() override
    {
        start();
        connectPedal();
    }

    int countOf(const QString &line) const { return log().count(line); }
};

TEST_F(PedalExchangeTest, ReplyInTwoReadsComesBackWhole)
{
    // The reply comes in two reads of 7 bytes each. ReadReply joins them and logs 14, after one
    // purge of the receive buffer.
    pedal.queueReply({{"Hello, ", "pedal\r\n"}, 2});
    EXPECT_EQ(app->exchange.ReadReply(), QStringLiteral("Hello, pedal\r\n"));
    EXPECT_EQ(log().last(), QStringLiteral("num of bytes received: 14"));
    EXPECT_EQ(pedal.purgeCount(usb::purgeRx), 1);
}

TEST_F(PedalExchangeTest, ThirtyBytesAreThirtyCharacters)
{
    // Thirty ASCII bytes map one to one onto thirty characters.
    const QByteArray reply("abcdefghijklmnopqrstuvwxyz0123");
    pedal.queueReply(sim::Reply::whole(reply));
    EXPECT_EQ(app->exchange.ReadReply(), QString::fromLatin1(reply));
    EXPECT_EQ(log().last(), QStringLiteral("num of bytes received: 30"));
}

TEST_F(PedalExchangeTest, InvalidUtf8BecomesTheReplacementCharacter)
{
    // The byte 0xFF is not valid UTF-8, so it decodes to U+FFFD.
    pedal.queueReply(sim::Reply::whole(QByteArray("ok\xFF", 3)));
    EXPECT_EQ(app->exchange.ReadReply(), QStringLiteral("ok") + QChar(0xFFFD));
}

TEST_F(PedalExchangeTest, FirmwareModeReturnsTheFirstByteInHex)
{
    // In firmware upgrade mode only the first byte is returned, as two uppercase hex digits, while
    // the logged count still covers every byte received: 79 1F gives "79" and 2.
    app->main.FirmwareUpgradeMode = true;
    const struct {
        QByteArray bytes;
        const char *reply;
        const char *count;
    } cases[] = {
        {QByteArray("\x79\x1F", 2), "79", "num of bytes received: 2"},
        {QByteArray("\x1F", 1), "1F", "num of bytes received: 1"},
    };
    for (const auto &c : cases) {
        pedal.queueReply(sim::Reply::whole(c.bytes));
        EXPECT_EQ(app->exchange.ReadReply(), QString::fromLatin1(c.reply));
        EXPECT_EQ(log().last(), QString::fromLatin1(c.count));
    }
}

TEST_F(PedalExchangeTest, WithNoDeviceTheWaitGivesUpAtOnce)
{
    // Timer1 is stopped after the disconnect, so its being active afterwards shows that the failed
    // read left it running.
    main().menuDisconnect->trigger();
    main().Timer1->stop();
    const int linesBefore = log().size();
    EXPECT_EQ(app->exchange.ReadReply(), QString());
    EXPECT_EQ(dialogs.texts(), QStringList{"FT_GetQueueStatus - Invalid handle..."});
    EXPECT_TRUE(main().Timer1->isActive());
    // Nothing is logged and nothing is purged, because no bytes were ever read.
    EXPECT_EQ(log().size(), linesBefore);  // nothing logged
    EXPECT_EQ(pedal.purgeCount(usb::purgeRx), 0);
}

TEST_F(PedalExchangeTest, DisconnectEndsAWaitForASilentPedal)
{
    pedal.setSilent(true);
    // The disconnect arrives while ReadReply waits on the silent pedal. The wait ends with the
    // invalid-handle error, and Connect becomes available again.
    QTimer::singleShot(30, &main(), [this] { main().menuDisconnect->trigger(); });
    EXPECT_EQ(app->exchange.ReadReply(), QString());
    EXPECT_EQ(dialogs.texts(), QStringList{"FT_GetQueueStatus - Invalid handle..."});
    EXPECT_TRUE(main().menuConnect->isEnabled());
}

TEST_F(PedalExchangeTest, UnpluggingEndsAWait)
{
    QTimer::singleShot(30, &main(), [this] { pedal.dropOffBus(); });
    // WaitForReply returns false when the device goes away during the wait.
    EXPECT_FALSE(app->exchange.WaitForReply());
    EXPECT_EQ(dialogs.texts(), QStringList{"FT_GetQueueStatus - General IO error..."});
}

TEST_F(PedalExchangeTest, LateReplyIsWaitedFor)
{
    pedal.queueReply(sim::Reply::whole("late", 50));
    EXPECT_EQ(app->exchange.ReadReply(), QStringLiteral("late"));
}

TEST_F(PedalExchangeTest, NoSecondExchangeStartsWhileOneWaits)
{
    // An upload clicked during the wait is refused: nothing of it reaches the
    // pedal, no confirmation is asked, and the waiting reader gets its reply.
    pedal.queueReply(sim::Reply::whole("reply", 30));
    // Fires 5 ms into the wait, while the exchange is still busy, so the upload click is refused.
    QTimer::singleShot(5, &main(), [this] {
        EXPECT_TRUE(app->exchange.busy());
        ui().btnUpload->click();
    });
    // The scope holds the exchange for this read. acquired() must be true, or the read below would
    // not be the one that holds the pedal.
    ExchangeScope scope(app->exchange);
    ASSERT_TRUE(scope.acquired());
    EXPECT_EQ(app->exchange.ReadReply(), QStringLiteral("reply"));
    EXPECT_TRUE(pedal.written().isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
