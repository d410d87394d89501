/*
 * Checks the effect state the simulated pedal keeps and how its read reply lays that state out.
 * The fixture opens the pedal and uploads an image whose 24 controls sit at addresses from
 * addressOf. The tests then send set-parameter (01), read (02), store (03), assignment block (04),
 * info (05) and limit (06) messages, of which only read and info are answered. A read for n
 * controls answers one line per byte: 4n value bytes, 168 assignment bytes in rows of 24, 24
 * reverse flags, 48 bytes no test sets, then 24 minimum and 24 maximum limit bytes. LimitBytes
 * checks the rounding over the whole track-bar range.
 */
#include "pedal_sim/effect_host.h"

#include <QRegularExpression>

#include <vector>

using sim::SimulatedPedal;
using sim_test::Host;
namespace status = usb::status;

namespace {

// Each int becomes one byte, so message({0x01, 0x12, 0x34}) is three bytes.
QByteArray message(std::initializer_list<int> bytes)
{
    QByteArray m;
    for (const int b : bytes)
        m += char(b);
    return m;
}

// Appends the word high byte first: 0x12345678 adds 12 34 56 78.
QByteArray withWord(QByteArray head, std::uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        head += char((word >> shift) & 0xFF);
    return head;
}

// High and low bytes differ, so that a swapped address would miss.
std::uint16_t addressOf(int control)
{
    // Control 0 is at 0x1234 and control 5 at 0x1739.
    return std::uint16_t(0x1234 + 0x0101 * control);
}

std::array<std::uint16_t, 24> addresses(int control0)
{
    std::array<std::uint16_t, 24> all{};
    for (int k = 0; k < 24; ++k)
        all[size_t(k)] = addressOf(k);
    // Only control 0 takes the given address, so a test can move it while the others stay.
    all[0] = std::uint16_t(control0);
    return all;
}

class EffectStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pedal.openBySerialNumber("KV230X01", host.handle), status::ok);
        host.send(sim_test::imageWithAddresses(addresses(addressOf(0))));
        // An upload answers with its byte count.
        ASSERT_EQ(reply(), "Upload OK: 2048\r\n");
    }

    QByteArray reply() { return sim_test::awaitReply(host); }

    void setParameter(std::uint16_t address, std::uint32_t word)
    {
        // Opcode 01, the address high byte first, then the 32-bit word; no reply comes back.
        host.send(withWord(message({0x01, address >> 8, address & 0xFF}), word));
    }

    void setLimit(int kind, int pot, std::uint32_t word)
    {
        // Opcode 06, kind 0 for minimum or 1 for maximum, the pot index, then the word.
        host.send(withWord(message({0x06, kind, pot}), word));
    }

    // The read reply as bytes, after checking that every line is 1 to 3
    // digits ended by CR LF.
    std::vector<int> readRequest(int controls)
    {
        host.send(message({0x02, controls}));
        const QByteArray answer = reply();
        const QRegularExpression lines("^(\\d{1,3}\r\n)*$");
        EXPECT_TRUE(lines.match(QString::fromLatin1(answer)).hasMatch()) << answer.left(80).toStdString();
        std::vector<int> bytes;
        // Splitting on LF leaves a last empty piece, which is skipped; trimmed drops each CR.
        for (const QByteArray &line : answer.split('\n')) {
            if (!line.isEmpty())
                bytes.push_back(line.trimmed().toInt());
        }
        return bytes;
    }

    // Declared before host, which is built from it, because members are built in declaration
    // order.
    SimulatedPedal pedal;
    Host host{pedal};
};

TEST_F(EffectStateTest, ReadReplyHasOneLinePerByteForAnyControlCount)
{
    for (const int controls : {0, 1, 5, 24}) {
        const std::vector<int> reply = readRequest(controls);
        // For 24 controls the reply is 96 value bytes plus 288, that is 384 lines.
        EXPECT_EQ(reply.size(), size_t(4 * controls + 288)) << controls;
        // A fresh effect: nothing set, nothing assigned, full range.
        EXPECT_EQ(std::count(reply.begin(), reply.end(), 0), std::ptrdiff_t(reply.size())) << controls;
    }
}

TEST_F(EffectStateTest, ParameterValuesComeBackInTheirControlsLines)
{
    const struct {
        int control;
        std::uint32_t word;
        std::vector<int> lines;
    } cases[] = {
        {0, 1023u << 13, {0, 127, 224, 0}},
        {5, 512u << 13, {0, 64, 0, 0}},
        {15, 0x12345678, {0x12, 0x34, 0x56, 0x78}},
        {16, 0xFFFFE000, {255, 255, 224, 0}},  // -1 x 8192
        {23, 1u << 13, {0, 0, 32, 0}},
    };
    setParameter(addressOf(5), 7u << 13);  // overwritten below: the last value counts
    setParameter(0x0000, 0x11111111);      // no control has this address
    for (const auto &c : cases)
        setParameter(addressOf(c.control), c.word);

    const std::vector<int> reply = readRequest(24);
    ASSERT_EQ(reply.size(), 4u * 24 + 288);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(std::vector<int>(reply.begin() + 4 * c.control, reply.begin() + 4 * c.control + 4), c.lines);
        EXPECT_EQ(pedal.effect().controlValue(c.control), c.word);
        EXPECT_EQ(pedal.effect().value(addressOf(c.control)), c.word);
    }
    // Control 1 was never set and reads as zeros.
    EXPECT_EQ(std::vector<int>(reply.begin() + 4, reply.begin() + 8), std::vector<int>(4, 0));
    // A value at an address no control owns is still kept, only not in the reply.
    EXPECT_EQ(pedal.effect().value(0x0000), 0x11111111u);

    // Fewer controls asked for: only theirs, and every later section moves up.
    const std::vector<int> short6 = readRequest(6);
    ASSERT_EQ(short6.size(), 4u * 6 + 288);
    EXPECT_EQ(std::vector<int>(short6.begin() + 20, short6.begin() + 24), (std::vector<int>{0, 64, 0, 0}));
    // All 288 later lines read 0 here, since nothing but values was set.
    EXPECT_EQ(std::count(short6.begin() + 24, short6.end(), 0), 288);
}

// The block as the editor lays it out: rows of 16 for controls 0-15, their
// reverse flags at 112, rows of 8 for controls 16-23 from 128.
struct Assignment {
    int row;
    int control;
    int byte;
};

QByteArray assignmentBlock(const std::vector<Assignment> &assignments, const std::vector<int> &reversed)
{
    QByteArray block(192, '\0');
    for (const int k : reversed)
        block[112 + k] = 1;
    for (const Assignment &a : assignments)
        block[a.control < 16 ? 16 * a.row + a.control : 128 + 8 * a.row + a.control - 16] = char(a.byte);
    return block;
}

TEST_F(EffectStateTest, AssignmentBlockComesBackAsRowsOf24AndReverseFlags)
{
    const std::vector<Assignment> assignments = {
        {0, 0, 1}, {1, 3, 1}, {6, 15, 5}, {0, 16, 1}, {0, 17, 1}, {3, 20, 1}, {6, 23, 200}};
    const struct {
        const char *name;
        int controls;
    } layouts[] = {{"24 controls", 24}, {"5 controls", 5}};

    // An earlier block is replaced whole, not merged.
    host.send('\x04' + assignmentBlock({{2, 9, 1}, {5, 21, 1}}, {9}));
    QByteArray block = assignmentBlock(assignments, {0, 15});
    block[191] = 1;  // bytes 184-191 carry nothing either
    host.send('\x04' + block);

    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.name);
        // rows counts the value lines that come before the assignment section.
        const int rows = 4 * layout.controls;
        const std::vector<int> reply = readRequest(layout.controls);
        ASSERT_EQ(reply.size(), size_t(rows + 288));
        std::vector<int> expectedRows(168, 0);
        for (const Assignment &a : assignments)
            expectedRows[size_t(24 * a.row + a.control)] = a.byte;
        EXPECT_EQ(std::vector<int>(reply.begin() + rows, reply.begin() + rows + 168), expectedRows);

        // Controls 16-23 have no flag in the block: they read back as not reversed.
        std::vector<int> expectedFlags(24, 0);
        expectedFlags[0] = expectedFlags[15] = 1;
        EXPECT_EQ(std::vector<int>(reply.begin() + rows + 168, reply.begin() + rows + 192), expectedFlags);
        // Past the flags, the 48 unset bytes and both limit sections read 0.
        EXPECT_EQ(std::count(reply.begin() + rows + 192, reply.end(), 0), 96);
    }
}

TEST_F(EffectStateTest, LimitsReadBackAsTheNearestByteNotAboveThem)
{
    // Byte b reads back as (b + 1) x 8; a maximum byte 0 reads back as 1023.
    const struct {
        int kind;  // 0 minimum, 1 maximum
        int pot;
        std::uint32_t limit;
        int byte;
    } cases[] = {
        {0, 0, 0, 0},      {0, 1, 15, 0},     {0, 2, 16, 1},    {0, 3, 512, 63},
        {0, 4, 1023, 126}, {0, 5, 2048, 255}, {0, 6, 9999, 255},
        {1, 0, 1023, 0},   {1, 1, 1022, 126}, {1, 2, 1016, 126}, {1, 3, 1024, 127},
        {1, 4, 0, 1},      {1, 5, 16, 1},     {1, 6, 24, 2},     {1, 7, 512, 63},
        {1, 23, 5000, 255},
    };
    // Rounding goes down: minimum 1023 gives byte 126, read back as 127 x 8 = 1016; maximum 1024
    // gives 127, read back exactly; maximum 0 gives byte 1, because byte 0 stands for 1023.
    for (const auto &c : cases)
        setLimit(c.kind, c.pot, c.limit << 13);
    setLimit(0, 7, 0xFFFFE000);  // a negative limit is 0
    setLimit(0, 24, 512u << 13); // no such pot
    setLimit(2, 8, 512u << 13);  // no such kind

    const int controls = 8;
    const std::vector<int> reply = readRequest(controls);
    ASSERT_EQ(reply.size(), size_t(4 * controls + 288));
    std::vector<int> minimum(24, 0), maximum(24, 0);
    for (const auto &c : cases)
        (c.kind == 0 ? minimum : maximum)[size_t(c.pot)] = c.byte;
    EXPECT_EQ(std::vector<int>(reply.begin() + 4 * controls + 240, reply.begin() + 4 * controls + 264), minimum);
    EXPECT_EQ(std::vector<int>(reply.begin() + 4 * controls + 264, reply.end()), maximum);
}

TEST(LimitBytes, OverTheTrackBarRange)
{
    const auto minimumBack = [](std::uint32_t v) { return (sim::minimumByte(v) + 1u) * 8; };
    const auto maximumBack = [](std::uint32_t v) {
        const std::uint8_t b = sim::maximumByte(v);
        return b == 0 ? 1023u : (b + 1u) * 8;
    };
    for (std::uint32_t v = 0; v <= 1023; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(sim::maximumByte(v) == 0, v == 1023);
        // Below 8 and 16 the smallest bytes read back above the limit, so the bounds allow for
        // them; maximum 0, for one, reads back as 16.
        EXPECT_LE(minimumBack(v), std::max(v, 8u));
        EXPECT_LE(maximumBack(v), std::max(v, 16u));
        EXPECT_LT(v - std::min(v, minimumBack(v)), 8u);   // the nearest below
        EXPECT_LT(v - std::min(v, maximumBack(v)), 8u);
        // Equal limits stay in order.
        EXPECT_LE(minimumBack(v), maximumBack(v));
    }
}

TEST_F(EffectStateTest, OnlyTheRequestsAreAnswered)
{
    setParameter(addressOf(1), 100u << 13);
    // Store (03), assignment block (04) and limit (06) messages are taken silently, like the
    // parameter above.
    host.send(message({0x03, 24}));
    host.send('\x04' + QByteArray(192, '\0'));
    setLimit(1, 0, 512u << 13);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(host.poll(), 0u);
    EXPECT_EQ(host.read(), "");

    host.send(message({0x05, 0x00}));
    // A fresh effect reports number 0 on the second line.
    EXPECT_EQ(reply(), "Vireo effect info\r\n0\r\n1\r\n10\r\n");
}

TEST_F(EffectStateTest, StoreSettingsKeepsACopyOfWhatWasStored)
{
    EXPECT_EQ(pedal.effect().storeCount(), 0);
    EXPECT_FALSE(pedal.effect().stored().has_value());

    setParameter(addressOf(2), 300u << 13);
    host.send('\x04' + assignmentBlock({{1, 2, 1}}, {2}));
    setLimit(0, 2, 64u << 13);
    host.send(message({0x03, 12}));
    EXPECT_EQ(pedal.effect().storeCount(), 1);
    ASSERT_TRUE(pedal.effect().stored().has_value());
    // Copied out so that the later comparisons are against the state at this store.
    const sim::EffectSettings stored = *pedal.effect().stored();
    EXPECT_EQ(stored, pedal.effect().settings());
    EXPECT_EQ(stored.values.at(addressOf(2)), 300u << 13);
    EXPECT_EQ(stored.assignments[1][2], 1);
    EXPECT_EQ(stored.reverse[2], 1);
    // Minimum 64 is stored as byte 7, since (7 + 1) x 8 = 64.
    EXPECT_EQ(stored.minimumBytes[2], 7);

    // Later changes are not stored until the next store.
    setParameter(addressOf(2), 400u << 13);
    EXPECT_EQ(*pedal.effect().stored(), stored);
    host.send(message({0x03, 12}));
    EXPECT_EQ(pedal.effect().storeCount(), 2);
    EXPECT_EQ(pedal.effect().stored()->values.at(addressOf(2)), 400u << 13);
}

TEST_F(EffectStateTest, AnUploadStartsTheEffectAfresh)
{
    setParameter(addressOf(0), 1023u << 13);
    host.send('\x04' + assignmentBlock({{0, 0, 1}, {0, 20, 1}}, {0}));
    setLimit(0, 0, 512u << 13);
    setLimit(1, 0, 600u << 13);
    host.send(message({0x03, 24}));

    // A 1500-byte image that moves control 0 to 0x7A04 while controls 1 to 23 keep their
    // addresses.
    host.send(sim_test::imageWithAddresses(addresses(0x7A04), 1500));  // control 0 moves
    ASSERT_EQ(reply(), "Upload OK: 1500\r\n");
    EXPECT_EQ(pedal.parameterAddresses()[0], 0x7A04);
    EXPECT_EQ(pedal.parameterAddresses()[23], addressOf(23));
    const std::vector<int> reply = readRequest(24);
    // Every value, assignment, flag and limit byte is back to 0.
    EXPECT_EQ(std::count(reply.begin(), reply.end(), 0), std::ptrdiff_t(4 * 24 + 288));
    EXPECT_EQ(pedal.effect().settings(), sim::EffectSettings());
    // What was stored before stays on record.
    EXPECT_EQ(pedal.effect().storeCount(), 1);
    EXPECT_EQ(pedal.effect().stored()->values.at(addressOf(0)), 1023u << 13);
}

TEST_F(EffectStateTest, EffectInfoReportsWhatWasSet)
{
    pedal.effect().setEffectNumber(43);
    pedal.effect().setEffectVersion(2);
    pedal.effect().setFirmwareVersion(17);
    host.send(message({0x05, 0x00}));
    const QList<QByteArray> lines = reply().split('\n');
    ASSERT_EQ(lines.size(), 5);
    // lines.mid(1) skips the header, and the last piece is the empty text after the final line
    // feed.
    EXPECT_EQ(lines.mid(1), (QList<QByteArray>{"43\r", "2\r", "17\r", ""}));
}

}  // namespace
