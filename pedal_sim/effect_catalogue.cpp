/*
 * Reads the effect programs carried in the Qt resources and identifies an uploaded image as one of
 * them. carriedPrograms reads the effect_list resource and, for each line with a colon, loads the
 * hex program named after the colon through EffectResourceName. carried() builds the catalogue
 * once, and numberOf matches images against it.
 */
#include "pedal_sim/effect_catalogue.h"

#include "resources/resource_names.h"

#include <QFile>

namespace sim {

namespace {

QByteArray resource(const QByteArray &name)
{
    // Names are lowercased under :/res/. A missing resource reads as empty, so a missing program
    // skips its line and a missing list gives no programs.
    QFile file(QStringLiteral(":/res/") + QString::fromLatin1(name.toLower()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<EffectCatalogue::Program> carriedPrograms()
{
    std::vector<EffectCatalogue::Program> programs;
    const QList<QByteArray> lines = resource("effect_list").split('\n');
    // The number is the line index, counting lines without a colon, so skipped lines keep the
    // numbering intact.
    for (int number = 0; number < lines.size(); ++number) {
        const QByteArray line = lines[number].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // One line of hex digits; entry 0 ("empty") has no program.
        const QByteArray hex = resource(EffectResourceName(QString::fromLatin1(line.mid(colon + 1))).toLatin1()).trimmed();
        if (!hex.isEmpty())
            programs.push_back({std::uint32_t(number), QByteArray::fromHex(hex)});
    }
    return programs;
}

}  // namespace

EffectCatalogue::EffectCatalogue(std::vector<Program> programs) : programs_(std::move(programs)) {}

const EffectCatalogue &EffectCatalogue::carried()
{
    // A function-local static, built on first use only.
    static const EffectCatalogue catalogue(carriedPrograms());
    return catalogue;
}

std::uint32_t EffectCatalogue::numberOf(const QByteArray &image) const
{
    // Only the length and the head are compared, so an image with a spliced impulse response still
    // matches. The first match in list order wins.
    for (const Program &program : programs_) {
        if (program.image.size() == image.size()
            && program.image.left(kHeadBytes) == image.left(kHeadBytes))
            return program.number;
    }
    return 0;
}

}  // namespace sim
