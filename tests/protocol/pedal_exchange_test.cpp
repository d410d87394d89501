#include "support/editor_fixture.h"
#include "support/thread_fed_pedal.h"

#include <QTimer>

#include <chrono>
#include <thread>

namespace {

class PedalExchangeTest : public EditorTest {
protected:
    void SetUp() override
    {
        start();
        connectPedal();
    }

    PedalExchange::Session session()
    {
        auto taken = app->exchange.begin();
        EXPECT_TRUE(taken);
        return std::move(*taken);
    }

    QString readReply() { return session().ReadReply(); }
};

TEST_F(PedalExchangeTest, ReplyInTwoReadsComesBackWhole)
{
    pedal.queueReply({{"Hello, ", "pedal\r\n"}, 2});
    EXPECT_EQ(readReply(), QStringLiteral("Hello, pedal\r\n"));
    EXPECT_EQ(log().last(), QStringLiteral("num of bytes received: 14"));
    EXPECT_EQ(pedal.purgeCount(usb::purgeRx), 1);
}

TEST_F(PedalExchangeTest, ThirtyBytesAreThirtyCharacters)
{
    const QByteArray reply("abcdefghijklmnopqrstuvwxyz0123");
    pedal.queueReply(sim::Reply::whole(reply));
    EXPECT_EQ(readReply(), QString::fromLatin1(reply));
    EXPECT_EQ(log().last(), QStringLiteral("num of bytes received: 30"));
}

TEST_F(PedalExchangeTest, InvalidUtf8BecomesTheReplacementCharacter)
{
    pedal.queueReply(sim::Reply::whole(QByteArray("ok\xFF", 3)));
    EXPECT_EQ(readReply(), QStringLiteral("ok") + QChar(0xFFFD));
}

TEST_F(PedalExchangeTest, FirmwareModeReturnsTheFirstByteInHex)
{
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
        EXPECT_EQ(readReply(), QString::fromLatin1(c.reply));
        EXPECT_EQ(log().last(), QString::fromLatin1(c.count));
    }
}

TEST_F(PedalExchangeTest, WithNoDeviceTheWaitGivesUpAtOnce)
{
    main().menuDisconnect->trigger();
    main().Timer1->stop();
    const int linesBefore = log().size();
    EXPECT_EQ(readReply(), QString());
    EXPECT_EQ(dialogs.texts(), QStringList{"FT_GetQueueStatus - Invalid handle..."});
    EXPECT_TRUE(main().Timer1->isActive());
    EXPECT_EQ(log().size(), linesBefore);  // nothing logged
    EXPECT_EQ(pedal.purgeCount(usb::purgeRx), 0);
}

TEST_F(PedalExchangeTest, DisconnectEndsAWaitForASilentPedal)
{
    pedal.setSilent(true);
    QTimer::singleShot(30, &main(), [this] { main().menuDisconnect->trigger(); });
    EXPECT_EQ(readReply(), QString());
    EXPECT_EQ(dialogs.texts(), QStringList{"FT_GetQueueStatus - Invalid handle..."});
    EXPECT_TRUE(main().menuConnect->isEnabled());
}

TEST_F(PedalExchangeTest, UnpluggingEndsAWait)
{
    QTimer::singleShot(30, &main(), [this] { pedal.dropOffBus(); });
    EXPECT_FALSE(session().WaitForReply());
    EXPECT_EQ(dialogs.texts(), QStringList{"FT_GetQueueStatus - General IO error..."});
}

TEST_F(PedalExchangeTest, LateReplyIsWaitedFor)
{
    pedal.queueReply(sim::Reply::whole("late", 50));
    EXPECT_EQ(readReply(), QStringLiteral("late"));
}

// A box of another handler is up while a wait runs, and the pedal goes: the
// wait decides once, so the user sees one failure box, not one per poll.
TEST_F(PedalExchangeTest, UnpluggedUnderAnotherHandlersBoxGivesOneFailureBox)
{
    pedal.setSilent(true);
    const auto howTo = [](const QString &text) { return text.startsWith(QStringLiteral("How to load")); };
    // The user reads the how-to box for a while and closes each failure box at once.
    dialogs.shownForMs = [howTo](const QString &text) { return howTo(text) ? 400 : 5; };
    dialogs.whileShown = [this, howTo](const QString &text) {
        if (howTo(text))
            QTimer::singleShot(20, &main(), [this] { pedal.dropOffBus(); });
    };
    QTimer::singleShot(10, &main(), [this] { clickRow(ui().lstCategory, MainUnit::kImpulseResponseCategory); });

    EXPECT_FALSE(session().WaitForReply());
    const QStringList failures = dialogs.texts().filter(QStringLiteral("FT_GetQueueStatus"));
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.value(0), QStringLiteral("FT_GetQueueStatus - General IO error..."));
}

TEST_F(PedalExchangeTest, NoSecondExchangeStartsWhileOneWaits)
{
    // An upload clicked during the wait is refused: nothing of it reaches the
    // pedal, no confirmation is asked, and the waiting reader gets its reply.
    pedal.queueReply(sim::Reply::whole("reply", 30));
    QTimer::singleShot(5, &main(), [this] {
        EXPECT_TRUE(app->exchange.busy());
        EXPECT_FALSE(app->exchange.begin());
        ui().btnUpload->click();
    });
    EXPECT_EQ(readReply(), QStringLiteral("reply"));
    EXPECT_FALSE(app->exchange.busy());
    EXPECT_TRUE(pedal.written().isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(PedalExchangeTest, ShortSendsMeetingAnExchangeAreHeldThenSentLatestFirstInKeyOrder)
{
    using Key = PedalExchange::ShortKey;
    pedal.queueReply(sim::Reply::whole("reply", 30));
    QTimer::singleShot(5, &main(), [this] {
        app->exchange.sendShort({2, Key::Value}, QByteArray("\x01\x00\x02\x00\x00\x00\x01", 7), false);
        app->exchange.sendShort({1, Key::Maximum}, QByteArray("\x06\x01\x01\x00\x00\x00\x02", 7), true);
        app->exchange.sendShort({2, Key::Value}, QByteArray("\x01\x00\x02\x00\x00\x00\x03", 7), false);
        app->exchange.sendShort({1, Key::Value}, QByteArray("\x01\x00\x01\x00\x00\x00\x04", 7), false);
    });
    {
        PedalExchange::Session held = session();
        EXPECT_EQ(held.ReadReply(), QStringLiteral("reply"));
        EXPECT_TRUE(pedal.written().isEmpty());  // nothing went out inside the exchange
    }
    EXPECT_EQ(pedal.written(), QByteArray("\x01\x00\x01\x00\x00\x00\x04"
                                          "\x06\x01\x01\x00\x00\x00\x02"
                                          "\x01\x00\x02\x00\x00\x00\x03",
                                          21));
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 1);

    // With no exchange running a short send goes out at once.
    pedal.clearWritten();
    app->exchange.sendShort({0, Key::Value}, QByteArray("\x01\x00\x00\x00\x00\x00\x00", 7), false);
    EXPECT_EQ(pedal.written().size(), 7);
}

TEST_F(PedalExchangeTest, ClosingOneEditorEndsItsWaitsOnly)
{
    pedal.setSilent(true);
    QTimer::singleShot(20, &main(), [this] { main().close(); });
    EXPECT_FALSE(session().WaitForReply());

    // The next editor of the same run starts with waits of its own.
    app->exchange.UsbClose();
    app.reset();
    pedal.setSilent(false);
    start();
    connectPedal();
    pedal.queueReply(sim::Reply::whole("fresh", 5));
    EXPECT_EQ(readReply(), QStringLiteral("fresh"));
}

}  // namespace

namespace {

// The exchange alone over a pedal whose bytes another thread brings.
class ExchangeWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(exchange.Open_USB_Device_By_Serial_Number(QStringLiteral("KV230X01")), usb::status::ok);
    }

    PedalExchange::Session session()
    {
        auto taken = exchange.begin();
        EXPECT_TRUE(taken);
        return std::move(*taken);
    }

    ThreadFedPedal pedal;
    QStringList boxes;
    PedalExchange exchange{pedal, [this](const QString &text) { boxes << text; }, {}};
};

TEST_F(ExchangeWaitTest, BytesBroughtByAnotherThreadEndTheWait)
{
    for (int round = 0; round < 20; ++round) {
        std::thread reader([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            pedal.feedOneByte();
        });
        EXPECT_TRUE(session().WaitForReply());
        reader.join();
        EXPECT_EQ(session().read(), 1u);
    }
    EXPECT_TRUE(boxes.isEmpty());
}

// A silent pedal is asked no more often than the fallback poll: a wait that
// polled on a short timer would cost a laptop its battery.
TEST_F(ExchangeWaitTest, ASilentPedalIsQueriedOnlyAtTheFallbackPace)
{
    pedal.setSilent(true);
    QElapsedTimer clock;
    clock.start();
    const int before = pedal.queries;
    EXPECT_FALSE(session().WaitForReply(400));
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 400);
    EXPECT_LE(pedal.queries - before, waited / 50 + 3);
}

TEST(PedalExchangePause, NeverShorterThanAsked)
{
    for (const int ms : {1, 2, 20}) {
        SCOPED_TRACE(ms);
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            PedalExchange::pause(ms);
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms));
        }
    }
}

}  // namespace
