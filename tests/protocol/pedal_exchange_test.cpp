#include "exchange_fixture.h"

#include "protocol/effect_upload.h"
#include "protocol/read_request.h"
#include "support/thread_fed_pedal.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using Session = protocol::PedalExchange::Session;

class PedalExchangeTest : public ExchangeTest {
protected:
    QString readReply() { return session().ReadReply(); }
};

TEST_F(PedalExchangeTest, ReplyInTwoReadsComesBackWhole)
{
    pedal.queueReply({{"Hello, ", "pedal\r\n"}, 2});
    EXPECT_EQ(readReply(), QStringLiteral("Hello, pedal\r\n"));
    EXPECT_EQ(log.last(), QStringLiteral("num of bytes received: 14"));
    EXPECT_EQ(pedal.purgeCount(usb::purgeRx), 1);
}

TEST_F(PedalExchangeTest, ThirtyBytesAreThirtyCharacters)
{
    const QByteArray reply("abcdefghijklmnopqrstuvwxyz0123");
    pedal.queueReply(sim::Reply::whole(reply));
    EXPECT_EQ(readReply(), QString::fromLatin1(reply));
    EXPECT_EQ(log.last(), QStringLiteral("num of bytes received: 30"));
}

TEST_F(PedalExchangeTest, InvalidUtf8BecomesTheReplacementCharacter)
{
    pedal.queueReply(sim::Reply::whole(QByteArray("ok\xFF", 3)));
    EXPECT_EQ(readReply(), QStringLiteral("ok") + QChar(0xFFFD));
}

TEST_F(PedalExchangeTest, FirmwareModeReturnsTheFirstByteInHex)
{
    upgradeMode = true;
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
        EXPECT_EQ(log.last(), QString::fromLatin1(c.count));
    }
}

TEST_F(PedalExchangeTest, WithNoDeviceTheWaitGivesUpAtOnce)
{
    exchange.UsbClose();
    EXPECT_EQ(readReply(), QString());
    EXPECT_EQ(boxes, QStringList{"FT_GetQueueStatus - Invalid handle..."});
    EXPECT_EQ(queryFailures, 1);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(pedal.purgeCount(usb::purgeRx), 0);
}

TEST_F(PedalExchangeTest, UnpluggingEndsAWait)
{
    QTimer::singleShot(30, [this] { pedal.dropOffBus(); });
    EXPECT_FALSE(session().WaitForReply());
    EXPECT_EQ(boxes, QStringList{"FT_GetQueueStatus - General IO error..."});
}

TEST_F(PedalExchangeTest, LateReplyIsWaitedFor)
{
    pedal.queueReply(sim::Reply::whole("late", 50));
    EXPECT_EQ(readReply(), QStringLiteral("late"));
}

TEST_F(PedalExchangeTest, ShortSendsMeetingAnExchangeAreHeldThenSentLatestFirstInKeyOrder)
{
    using Key = protocol::PedalExchange::ShortKey;
    pedal.queueReply(sim::Reply::whole("reply", 30));
    QTimer::singleShot(5, [this] {
        exchange.sendShort({2, Key::Value}, QByteArray("\x01\x00\x02\x00\x00\x00\x01", 7), false);
        exchange.sendShort({1, Key::Maximum}, QByteArray("\x06\x01\x01\x00\x00\x00\x02", 7), true);
        exchange.sendShort({2, Key::Value}, QByteArray("\x01\x00\x02\x00\x00\x00\x03", 7), false);
        exchange.sendShort({1, Key::Value}, QByteArray("\x01\x00\x01\x00\x00\x00\x04", 7), false);
        // Control 1's value and both its limits: three keys, none replacing another.
        exchange.sendShort({1, Key::Minimum}, QByteArray("\x06\x00\x01\x00\x00\x00\x05", 7), true);
    });
    {
        Session held = session();
        EXPECT_EQ(held.ReadReply(), QStringLiteral("reply"));
        EXPECT_TRUE(pedal.written().isEmpty());  // nothing went out inside the exchange
    }
    EXPECT_EQ(pedal.written(), QByteArray("\x01\x00\x01\x00\x00\x00\x04"
                                          "\x06\x00\x01\x00\x00\x00\x05"
                                          "\x06\x01\x01\x00\x00\x00\x02"
                                          "\x01\x00\x02\x00\x00\x00\x03",
                                          28));
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 2);

    // With no exchange running a short send goes out at once.
    pedal.clearWritten();
    exchange.sendShort({0, Key::Value}, QByteArray("\x01\x00\x00\x00\x00\x00\x00", 7), false);
    EXPECT_EQ(pedal.written().size(), 7);
}

// A short send's failure box may end in an error (the handler's guard shows
// it): the exchange is free again afterwards.
TEST_F(PedalExchangeTest, ShortSendWhoseFailureBoxThrowsLeavesTheExchangeFree)
{
    pedal.failCall(sim::Call::write, usb::status::ioError);
    whileBoxShows = [] { throw std::runtime_error("ended inside the box"); };
    EXPECT_THROW(exchange.sendShort({0, protocol::PedalExchange::ShortKey::Value}, QByteArray("\x01\x00", 2), false),
                 std::runtime_error);
    whileBoxShows = nullptr;

    EXPECT_FALSE(exchange.busy());
    pedal.clearWritten();
    exchange.sendShort({0, protocol::PedalExchange::ShortKey::Value}, QByteArray("\x01\x00", 2), false);
    EXPECT_EQ(pedal.written(), QByteArray("\x01\x00", 2));
}

// A set-parameter or limit message after a firmware step would reach the
// bootloader as a command.
TEST_F(PedalExchangeTest, ShortSendsHeldWhileTheBootloaderTalksAreDropped)
{
    using Key = protocol::PedalExchange::ShortKey;
    using Peer = protocol::PedalExchange::Peer;
    const QString dropped =
        QStringLiteral("Parameter messages held during the exchange with the bootloader were not sent: 2");
    const struct {
        const char *name;
        Peer peer;
        bool upgradeMode;
        bool sent;
    } cases[] = {
        {"firmware run", Peer::Bootloader, false, false},
        {"upgrade mode", Peer::Pedal, true, false},
        {"effect exchange", Peer::Pedal, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pedal.clearWritten();
        const qsizetype logged = log.size();
        upgradeMode = c.upgradeMode;
        pedal.queueReply(sim::Reply::whole("reply", 30));
        QTimer::singleShot(5, [this] {
            exchange.sendShort({2, Key::Value}, QByteArray("\x01\x00\x02\x00\x00\x00\x01", 7), false);
            exchange.sendShort({1, Key::Maximum}, QByteArray("\x06\x01\x01\x00\x00\x00\x02", 7), true);
        });
        {
            auto held = exchange.begin(c.peer);
            ASSERT_TRUE(held);
            EXPECT_FALSE(held->ReadReply().isEmpty());
        }
        EXPECT_EQ(pedal.written().size(), c.sent ? 14 : 0);
        EXPECT_EQ(log.mid(logged).filter(QStringLiteral("were not sent")),
                  c.sent ? QStringList() : QStringList{dropped});

        // Nothing is left to go out with the next exchange.
        upgradeMode = false;
        pedal.clearWritten();
        { auto next = exchange.begin(); }
        EXPECT_TRUE(pedal.written().isEmpty());
    }
}

// Each reader's loop pauses after every read, the last (empty) one included,
// by the time its command gives, and not at all in firmware upgrade mode.
TEST_F(PedalExchangeTest, ReadLoopsPauseAfterEveryReadOutsideUpgradeMode)
{
    const struct {
        const char *reader;
        std::function<void(Session &)> read;
        int pauseMs;
    } readers[] = {
        {"ReadReply", [](Session &s) { s.ReadReply(); }, 100},
        {"ReadParameterReply", [](Session &s) { protocol::ReadParameterReply(s); }, 10},
        {"upload", [](Session &s) { protocol::UploadEffect(s, {}, {}, {}, [](const QString &) {}); }, 0},
        {"test file", [](Session &s) { protocol::UploadTestFile(s, {}, {}, [](const QString &) {}); }, 0},
    };
    for (const auto &r : readers) {
        for (const bool upgrade : {false, true}) {
            SCOPED_TRACE(testing::Message() << r.reader << (upgrade ? " in upgrade mode" : ""));
            upgradeMode = upgrade;
            pausedMs.clear();
            pedal.queueReply({{"1\r\n", "2\r\n", "3\r\n"}});  // three reads and the empty one
            Session held = session();
            r.read(held);
            const std::size_t pauses = upgrade || r.pauseMs == 0 ? 0 : 4;
            EXPECT_EQ(pausedMs, std::vector<int>(pauses, r.pauseMs));
        }
    }
}

// Upgrade Mode switched on while a read loop runs (an event it processes can
// do that) takes effect at the next read.
TEST_F(PedalExchangeTest, UpgradeModeSwitchedOnDuringTheReadsEndsThePauses)
{
    const struct {
        const char *reader;
        std::function<void(Session &)> read;
    } readers[] = {
        {"ReadReply", [](Session &s) { s.ReadReply(); }},
        {"ReadParameterReply", [](Session &s) { protocol::ReadParameterReply(s); }},
    };
    for (const auto &r : readers) {
        SCOPED_TRACE(r.reader);
        upgradeMode = false;
        pausedMs.clear();
        whilePausing = [this] { upgradeMode = true; };
        pedal.queueReply({{"1\r\n", "2\r\n", "3\r\n"}});
        Session held = session();
        r.read(held);
        EXPECT_EQ(pausedMs.size(), 1u);  // after the first read only, of four
    }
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

    protocol::PedalExchange::Session session()
    {
        auto taken = exchange.begin();
        EXPECT_TRUE(taken);
        return std::move(*taken);
    }

    ThreadFedPedal pedal;
    QStringList boxes;
    protocol::PedalExchange exchange{pedal, [this](const QString &text) { boxes << text; }, {}};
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
            protocol::PedalExchange::pause(ms);
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms));
        }
    }
    // Work done inside a pause runs once, and the pause still lasts.
    int done = 0;
    const auto start = std::chrono::steady_clock::now();
    protocol::PedalExchange::pause(20, [&done] { ++done; });
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_EQ(done, 1);
}

}  // namespace
