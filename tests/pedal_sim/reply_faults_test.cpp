/*
 * Checks the answer shapers a SimulatedPedal applies to its replies: delays, cuts, splits,
 * replaced lines and silence. Each test first takes the unshaped answer to a request and installs
 * a shaper. It then compares what reaches the host with that answer transformed by hand. A shaper
 * applies to one answer unless it is installed for every answer, and then it stays until it is
 * replaced with nullptr.
 */
#include "pedal_sim/effect_host.h"
#include "pedal_sim/reply_faults.h"

#include <functional>

using sim::SimulatedPedal;
using sim_test::awaitReply;
using sim_test::Host;
namespace faults = sim::faults;

namespace {

// The length is given because the request holds a zero byte, where the plain C-string constructor
// would stop.
const QByteArray kInfoRequest("\x05\x00", 2);
const QByteArray kReadRequest("\x02\x05", 2);

class ReplyFaultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pedal.openBySerialNumber("KV230X01", host.handle), usb::status::ok);
        // Completes one upload and drains its answer before any request is sent.
        host.send(sim_test::imageWithAddresses({}));
        ASSERT_FALSE(awaitReply(host).isEmpty());
    }

    QByteArray ask(const QByteArray &request, int maxPolls = 100)
    {
        host.send(request);
        return awaitReply(host, maxPolls);
    }

    SimulatedPedal pedal;
    Host host{pedal};
};

TEST_F(ReplyFaultsTest, ShapedAnswerReachesTheHostAsScripted)
{
    const struct {
        const char *name;
        QByteArray request;
        sim::ReplyShaper shaper;
        int emptyPolls;  // polls that see nothing first
        std::function<QByteArray(const QByteArray &)> expected;
    } cases[] = {
        {"late", kInfoRequest, faults::late(3), 3, [](const QByteArray &r) { return r; }},
        {"cut short", kReadRequest, faults::cutTo(101), 0, [](const QByteArray &r) { return r.left(101); }},
        {"split", kReadRequest, faults::splitAt({1, 2, 700}), 0, [](const QByteArray &r) { return r; }},
        {"malformed line", kInfoRequest, faults::replaceLine(1, "4x"), 0,
         [](const QByteArray &r) { return QByteArray(r).replace("\r\n0\r\n", "\r\n4x\r\n"); }},
        {"empty line", kReadRequest, faults::replaceLine(0, ""), 0,
         [](const QByteArray &r) { return r.mid(1); }},
        {"no reply", kInfoRequest, faults::noReply(), 20, [](const QByteArray &) { return QByteArray(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray whole = ask(c.request);
        ASSERT_FALSE(whole.isEmpty());
        // Installed only after the whole answer is taken, so only the answer to the next send is
        // shaped.
        pedal.shapeAnswers(c.shaper);
        host.send(c.request);
        for (int i = 0; i < c.emptyPolls; ++i)
            EXPECT_EQ(host.poll(), 0u);
        // awaitReply gathers the shaped answer after the empty polls. For no reply it comes back
        // empty after 20 polls.
        EXPECT_EQ(awaitReply(host), c.expected(whole));
        // Once only: the next answer is whole again.
        EXPECT_EQ(ask(c.request), whole);
    }
}

TEST_F(ReplyFaultsTest, SplitAtAnyByteDeliversEachPartOnItsOwn)
{
    const QByteArray whole = ask(kInfoRequest);
    for (int at = 1; at < whole.size(); ++at) {
        SCOPED_TRACE(at);
        pedal.shapeAnswers(faults::splitAt({at}));
        host.send(kInfoRequest);
        // The second part is held back: the poll counts only the first at bytes, and each read
        // returns one part.
        EXPECT_EQ(host.poll(), std::uint32_t(at));
        EXPECT_EQ(host.read(), whole.left(at));
        EXPECT_EQ(host.read(), whole.mid(at));
        EXPECT_EQ(host.read(), "");
    }
}

TEST_F(ReplyFaultsTest, EveryAnswerIsShapedUntilTheShaperIsRemoved)
{
    const QByteArray whole = ask(kInfoRequest);
    pedal.shapeAnswers(faults::cutTo(4), SimulatedPedal::Shaping::everyAnswer);
    EXPECT_EQ(ask(kInfoRequest), whole.left(4));
    // Four bytes of the read request's answer: a one-character line, CR LF, and the start of the
    // next line.
    EXPECT_EQ(ask(kReadRequest), "0\r\n0");
    host.send(sim_test::imageWithAddresses({}, 100));
    EXPECT_EQ(awaitReply(host), "Uplo");  // the upload's answer too

    pedal.shapeAnswers(nullptr);
    EXPECT_EQ(ask(kInfoRequest), whole);

    // Silence comes first: nothing reaches the shaper.
    int shaped = 0;
    pedal.shapeAnswers([&shaped](const QByteArray &answer) {
        ++shaped;
        return sim::Reply::whole(answer);
    });
    pedal.setSilent(true);
    // While silent, the pedal answers nothing within 20 polls and the shaper is never called.
    EXPECT_EQ(ask(kInfoRequest, 20), "");
    pedal.setSilent(false);
    EXPECT_EQ(shaped, 0);
    EXPECT_EQ(ask(kInfoRequest), whole);
    EXPECT_EQ(shaped, 1);
}

}  // namespace
