#include "exchange_fixture.h"

#include "protocol/effect_upload.h"
#include "protocol/read_request.h"
#include "support/thread_fed_pedal.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

using Session = protocol::PedalExchange::Session;
using Peer = protocol::PedalExchange::Peer;
using Key = protocol::PedalExchange::ShortKey;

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

TEST_F(PedalExchangeTest, ABootloaderExchangeReturnsTheFirstByteInHex)
{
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
        EXPECT_EQ(session(Peer::Bootloader).ReadReply(), QString::fromLatin1(c.reply));
        EXPECT_EQ(log.last(), QString::fromLatin1(c.count));
    }
}

// A wait that gives up says whether the driver's query failed or its limit passed.
TEST_F(PedalExchangeTest, WithNoDeviceTheWaitGivesUpAtOnce)
{
    {
        Session silent = session();
        EXPECT_FALSE(silent.WaitForReply(20));
        EXPECT_FALSE(silent.queryFailed());
    }
    exchange.UsbClose();
    Session held = session();
    EXPECT_EQ(held.ReadReply(), QString());
    EXPECT_TRUE(held.queryFailed());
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

// A set-parameter or limit message after a firmware step, or on a link to
// the bootloader, would reach the bootloader as a command; so would any
// exchange with the pedal there.
TEST_F(PedalExchangeTest, NoPedalMessageReachesABootloader)
{
    const QString droppedAfterRun =
        QStringLiteral("Parameter messages held during the exchange with the bootloader were not sent: 2");
    const struct {
        const char *name;
        Peer peer;
        bool sent;
    } cases[] = {
        {"firmware run", Peer::Bootloader, false},
        {"effect exchange", Peer::Pedal, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pedal.clearWritten();
        const qsizetype logged = log.size();
        pedal.queueReply(sim::Reply::whole("reply", 30));
        QTimer::singleShot(5, [this] {
            exchange.sendShort({2, Key::Value}, QByteArray("\x01\x00\x02\x00\x00\x00\x01", 7), false);
            exchange.sendShort({1, Key::Maximum}, QByteArray("\x06\x01\x01\x00\x00\x00\x02", 7), true);
        });
        EXPECT_FALSE(session(c.peer).ReadReply().isEmpty());
        EXPECT_EQ(pedal.written().size(), c.sent ? 14 : 0);
        EXPECT_EQ(log.mid(logged).filter(QStringLiteral("were not sent")),
                  c.sent ? QStringList() : QStringList{droppedAfterRun});

        // Nothing is left to go out with the next exchange.
        pedal.clearWritten();
        { auto next = exchange.begin(); }
        EXPECT_TRUE(pedal.written().isEmpty());
    }

    // Greeted as the bootloader, the link takes no pedal message until it closes.
    pedal.setBootloaderMode(true);
    {
        Session greeting = session(Peer::Bootloader);
        greeting.write(QByteArray(1, '\x7F'));
        EXPECT_EQ(greeting.ReadReply(), QStringLiteral("79"));
        greeting.greeted();
    }
    EXPECT_EQ(exchange.linkPeer(), Peer::Bootloader);
    pedal.clearWritten();
    const qsizetype logged = log.size();
    const int purges = pedal.purgeCount(usb::purgeTx);
    EXPECT_FALSE(exchange.begin(Peer::Pedal));
    exchange.sendShort({0, Key::Value}, QByteArray("\x01\x00\x00\x00\x00\x00\x01", 7), false);
    exchange.sendShort({0, Key::Minimum}, QByteArray("\x06\x00\x00\x00\x00\x00\x01", 7), true);
    EXPECT_TRUE(pedal.written().isEmpty());
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), purges);
    EXPECT_EQ(log.mid(logged),
              (QStringList{"Not sent: the link is to the pedal's bootloader, which would take the pedal's messages "
                           "for commands. Disconnect first.",
                           "A parameter message was not sent: the link is to the pedal's bootloader.",
                           "A parameter message was not sent: the link is to the pedal's bootloader."}));
    EXPECT_TRUE(exchange.begin(Peer::Bootloader));

    // The next opening is the pedal's again.
    exchange.UsbClose();
    EXPECT_EQ(exchange.linkPeer(), std::nullopt);
    pedal.setBootloaderMode(false);
    openLink();
    EXPECT_EQ(exchange.linkPeer(), Peer::Pedal);
    exchange.sendShort({0, Key::Value}, QByteArray("\x01\x00\x00\x00\x00\x00\x01", 7), false);
    EXPECT_EQ(pedal.written().size(), 7);
}

// Each reader's loop pauses after every read, the last (empty) one included,
// by the time its command gives, and not at all in an exchange with the
// bootloader.
TEST_F(PedalExchangeTest, ReadLoopsPauseAfterEveryReadOutsideABootloaderExchange)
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
        for (const Peer peer : {Peer::Pedal, Peer::Bootloader}) {
            SCOPED_TRACE(testing::Message() << r.reader << (peer == Peer::Bootloader ? " with the bootloader" : ""));
            pausedMs.clear();
            pedal.queueReply({{"1\r\n", "2\r\n", "3\r\n"}});  // three reads and the empty one
            Session held = session(peer);
            r.read(held);
            const std::size_t pauses = peer == Peer::Bootloader || r.pauseMs == 0 ? 0 : 4;
            EXPECT_EQ(pausedMs, std::vector<int>(pauses, r.pauseMs));
        }
    }
}

// Once the user closed the link (and perhaps opened it again), a session
// that began before touches it no more: each of its calls, alone.
TEST_F(PedalExchangeTest, ACutOffSessionTouchesTheLinkNoMore)
{
    const struct {
        const char *call;
        std::function<void(Session &)> run;
    } calls[] = {
        {"write", [](Session &s) { s.write(QByteArray("\x05\x00", 2), Session::Purge::TxFirst); }},
        {"writeHex", [](Session &s) { EXPECT_EQ(s.writeHex(u"0200", 2), 0); }},
        {"read", [](Session &s) { EXPECT_EQ(s.read(), 0u); }},
        {"purgeRx", [](Session &s) { s.purgeRx(); }},
        {"purgeTx", [](Session &s) { s.purgeTx(); }},
        {"WaitForReply", [](Session &s) { EXPECT_FALSE(s.WaitForReply()); }},
        {"ReadReply", [](Session &s) { EXPECT_EQ(s.ReadReply(), QString()); }},
    };
    for (const bool openedAgain : {false, true}) {
        for (const auto &c : calls) {
            SCOPED_TRACE(testing::Message() << c.call << (openedAgain ? ", link opened again" : ", link closed"));
            Session cut = session();
            exchange.UsbClose();
            if (openedAgain)
                openLink();
            pedal.queueReply(sim::Reply::whole("answer"));
            pedal.clearWritten();
            boxes.clear();
            const int queries = queryFailures;
            const int purges = pedal.purgeCount(usb::purgeRx) + pedal.purgeCount(usb::purgeTx);
            c.run(cut);
            EXPECT_TRUE(cut.cutOff());
            EXPECT_TRUE(pedal.written().isEmpty());
            EXPECT_EQ(pedal.purgeCount(usb::purgeRx) + pedal.purgeCount(usb::purgeTx), purges);
            EXPECT_EQ(queryFailures, queries);
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
            EXPECT_FALSE(exchange.busy());
            if (!openedAgain)
                openLink();
            // The scripted answer goes before the next round.
            { Session clear = session(); clear.ReadReply(); }
        }
    }
}

// A session a Disconnect cut off no longer holds the link: the next Connect's
// exchanges begin, its short sends go out at once, and its end, whenever it
// comes, takes nothing from them; what was held for the closed link is dropped.
TEST_F(PedalExchangeTest, ACutOffSessionGivesTheLinkUp)
{
    const QByteArray value("\x01\x00\x01\x00\x00\x00\x04", 7);
    std::optional<Session> cut = session();
    exchange.sendShort({1, Key::Value}, value, false);  // held for the running exchange
    exchange.UsbClose();
    EXPECT_EQ(log.filter(QStringLiteral("were not sent")),
              QStringList{"Parameter messages held during the exchange were not sent, the connection was closed "
                          "meanwhile: 1"});
    openLink();
    pedal.clearWritten();

    exchange.sendShort({1, Key::Value}, value, false);
    EXPECT_EQ(pedal.written(), value);

    std::optional<Session> next = exchange.begin();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->cutOff());
    cut.reset();
    EXPECT_TRUE(exchange.busy());
    pedal.clearWritten();
    exchange.sendShort({2, Key::Value}, value, false);
    EXPECT_TRUE(pedal.written().isEmpty());  // held for the running exchange
    next.reset();
    EXPECT_EQ(pedal.written(), value);
}

// The answer to a wait that a Disconnect cut off may come on the next
// opening, already queued there (a chip may hold it) or later: the next
// exchange lets it come and go before its own message, and reads only its
// own answer.
TEST_F(PedalExchangeTest, ALateAnswerIsNeverReadAsTheNextExchangesOwn)
{
    const QByteArray readRequest("\x02\x01", 2);
    const QByteArray infoRequest("\x05\x00", 2);
    const auto ask = [](Session &s, const QByteArray &request) {
        s.write(request);
        return s.ReadReply();
    };
    const auto askAlone = [&](const QByteArray &request) {
        Session alone = session();
        return ask(alone, request);
    };
    const QString readAnswer = askAlone(readRequest);
    const QString infoAnswer = askAlone(infoRequest);
    ASSERT_FALSE(infoAnswer.isEmpty());

    const struct {
        const char *name;
        bool keptByTheChip;
        int afterPolls;
    } cases[] = {
        {"in before the Connect", true, 0},
        {"in after the Connect", false, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pedal.setKeepsReceivedWhileClosed(c.keptByTheChip);
        pedal.shapeAnswers([&c](const QByteArray &answer) { return sim::Reply::whole(answer, c.afterPolls); });
        {
            Session cut = session();
            cut.write(readRequest);
            exchange.UsbClose();
            openLink();
        }
        const qsizetype logged = log.size();
        Session next = session();
        EXPECT_EQ(ask(next, infoRequest), infoAnswer);
        EXPECT_EQ(log.value(logged), QStringLiteral("Dropped %1 bytes the pedal sent for a command cut off by "
                                                    "Disconnect.")
                                         .arg(readAnswer.size()));
    }

    // With nothing cut off, an exchange starts at once, with nothing purged first.
    const int purges = pedal.purgeCount(usb::purgeRx);
    Session plain = session();
    plain.write(infoRequest);
    EXPECT_EQ(pedal.purgeCount(usb::purgeRx), purges);
    EXPECT_EQ(plain.ReadReply(), infoAnswer);
}

// The driver says the device is gone: its first box is the last one, and the
// exchange sends, reads and waits for nothing more. The next exchange tries
// the driver again, and again shows one box.
TEST_F(PedalExchangeTest, ALinkTheDriverCallsGoneIsLeftAlone)
{
    pedal.dropOffBus();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        boxes.clear();
        Session held = session(Peer::Bootloader);
        held.purgeRx();
        EXPECT_TRUE(held.linkLost());
        held.write(QByteArray(1, '\x7F'));
        EXPECT_FALSE(held.WaitForReply(1000));
        EXPECT_EQ(held.ReadReply(100), QString());
        held.purgeTx();
        EXPECT_EQ(boxes, QStringList{"FT_Purge RX - General IO error..."});
        EXPECT_TRUE(pedal.written().isEmpty());
        EXPECT_EQ(queryFailures, 0);
    }
}

// The flash keeps what a run left in it whatever happens to the link: an
// erase is remembered for its device through Disconnect and Connect, until a
// run writes the whole image. Another device's flash is not that one.
TEST_F(PedalExchangeTest, AnEraseIsRememberedForItsDeviceUntilTheFlashIsWhole)
{
    sim::DeviceInfo other = sim::defaultPedalDevice();
    other.serialNumber = "KV230X02";
    pedal.setDevices({pedal.devices().front(), other});
    const auto reopen = [this](const QByteArray &serial) {
        exchange.UsbClose();
        ASSERT_EQ(exchange.Open_USB_Device_By_Serial_Number(QString::fromLatin1(serial)), usb::status::ok);
    };

    EXPECT_FALSE(exchange.flashMayBePartial());
    session(Peer::Bootloader).eraseSent();
    EXPECT_TRUE(exchange.flashMayBePartial());
    reopen("KV230X01");
    EXPECT_TRUE(exchange.flashMayBePartial());
    reopen("KV230X02");
    EXPECT_FALSE(exchange.flashMayBePartial());
    reopen("KV230X01");
    session(Peer::Bootloader).flashWhole();
    EXPECT_FALSE(exchange.flashMayBePartial());

    // A session cut off may find another device on the link: it records nothing.
    {
        Session cut = session(Peer::Bootloader);
        reopen("KV230X02");
        cut.eraseSent();
    }
    EXPECT_FALSE(exchange.flashMayBePartial());
    reopen("KV230X01");
    EXPECT_FALSE(exchange.flashMayBePartial());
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
