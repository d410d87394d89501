/*
 * Uploads effect images to a fresh simulated pedal and reads back the catalogue number it reports
 * through the info request. The tests check that each program in the effect_list resource is
 * recognised by its number. Impulse-response programs must be recognised whatever fills their
 * sample region. A changed head, a short image or an image not in the list must report 0.
 */
#include "pedal_sim/effect_host.h"

#include "window_context/resource_lines.h"

using sim::SimulatedPedal;
using sim_test::awaitReply;
using sim_test::Host;

namespace {

// The catalogue number the pedal reports after the upload of `image`.
std::uint32_t reportedNumber(const QByteArray &image)
{
    SimulatedPedal pedal;
    Host host{pedal};
    EXPECT_EQ(pedal.openBySerialNumber("KV230X01", host.handle), usb::status::ok);
    // A known non-zero number first, so the reported value must come from the upload.
    pedal.effect().setEffectNumber(99);
    host.send(image);
    awaitReply(host);  // the upload's answer; a short image ends on the poll
    EXPECT_EQ(pedal.uploadCount(), 1);
    host.send(QByteArray("\x05\x00", 2));
    // Five pieces: a header line, the number, two more lines and the empty text after the last
    // line feed; trimmed drops the CR.
    const QList<QByteArray> lines = awaitReply(host).split('\n');
    EXPECT_EQ(lines.size(), 5);
    const std::uint32_t number = lines.value(1).trimmed().toUInt();
    EXPECT_EQ(pedal.effect().effectNumber(), number);
    return number;
}

QByteArray program(std::uint32_t number)
{
    // Entry `number` of effect_list gives the name after its first colon, and the first line of
    // that effect's resource is the image in hex.
    const QString name = LoadResourceText(QStringLiteral("effect_list")).at(int(number)).section(':', 1);
    return QByteArray::fromHex(LoadResourceText(EffectResourceName(name)).at(0).toLatin1());
}

TEST(EffectCatalogue, EveryCarriedProgramIsReportedByItsNumber)
{
    const QStringList catalogue = LoadResourceText(QStringLiteral("effect_list"));
    ASSERT_EQ(catalogue.size(), 59);
    for (std::uint32_t number = 1; number < std::uint32_t(catalogue.size()); ++number)
        EXPECT_EQ(reportedNumber(program(number)), number) << catalogue[int(number)].toStdString();
}

TEST(EffectCatalogue, ImpulseResponseProgramsAreKnownWhateverTheirSamples)
{
    // Catalogue number and where its sample region starts.
    const struct {
        std::uint32_t number;
        int region;
    } programs[] = {{0x27, 230}, {0x29, 362}, {0x2A, 370}, {0x2B, 230}};
    for (const auto &p : programs) {
        SCOPED_TRACE(p.number);
        const QByteArray own = program(p.number);
        QByteArray spliced = own;
        for (int i = p.region; i < spliced.size(); ++i)
            spliced[i] = char(i * 7);
        EXPECT_EQ(reportedNumber(spliced), p.number);

        QByteArray head = own;
        // Byte 229 lies just before the earliest sample region, and flipping it must lose the
        // match.
        head[229] = char(~head[229]);
        EXPECT_EQ(reportedNumber(head), 0u);
        EXPECT_EQ(reportedNumber(own.chopped(1)), 0u);  // ends on the quiet line, one short
    }
}

TEST(EffectCatalogue, AnImageNotCarriedIsNoEffect)
{
    EXPECT_EQ(reportedNumber(sim_test::imageWithAddresses({})), 0u);
    EXPECT_EQ(reportedNumber(program(1).left(200)), 0u);
}

}  // namespace
