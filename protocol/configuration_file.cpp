/*
 * Converts between the editor's tables and the per-effect configuration file. configurationFrom
 * turns the assignment table, reverse flags and pot limits into text lines, and configurationText
 * joins them in file order. readConfiguration splits a file back into the same five sections and
 * refuses it whole on too few lines or a bad integer. assignedAfterLoad decides which pots' limit
 * lines must be integers.
 */
#include "protocol/configuration_file.h"

#include "protocol/integer_text.h"
#include "protocol/message_text.h"
#include "protocol/text_lines.h"

namespace protocol {

namespace {

// Only the first seven names are searched, so a line reading "NA" gives -1 like any unknown text.
int assignmentIndex(const QString &line)
{
    for (int r = 0; r < kPedalControls; ++r) {
        if (line == AssignItems[r])
            return r;
    }
    return -1;
}

}  // namespace

// Truncating division, then plus one: 0 writes as 1, 512 as 51 (51200 / 1024 = 50), 1023 as 100.
std::uint32_t percentWritten(std::uint32_t value)
{
    return value * 100u / 1024u + 1u;
}

// Truncates too: 51 reads as 522 (5224 / 10), so 512 saved and loaded comes back as 522.
std::uint32_t percentRead(std::uint32_t percent)
{
    return percent * 1024u / 100u;
}

Configuration configurationFrom(const std::vector<std::int32_t> &values, const AssignTableType &table,
                                const ReverseFlags &reversed, const MinMaxTable &minimums,
                                const MinMaxTable &maximums, int controls, int pots)
{
    Configuration c;
    for (int k = 0; k < controls; ++k) {
        // A values vector shorter than the control count is padded with 0.
        c.values.push_back(k < static_cast<int>(values.size()) ? values[k] : 0);
        QString name = AssignItems[kNotAssigned];
        // The first pedal control with a nonzero entry for control k names it; with none the name
        // stays "NA".
        for (int r = 0; r < kPedalControls; ++r) {
            if (table[r][k] != 0) {
                name = AssignItems[r];
                break;
            }
        }
        c.assignments << name;
        c.reverseFlags << (reversed[k] ? QStringLiteral("T") : QStringLiteral("F"));
    }
    // Limits are taken from the first P entries, indexed by pot.
    for (int k = 0; k < pots; ++k) {
        c.minimums << QString::number(percentWritten(minimums[k]));
        c.maximums << QString::number(percentWritten(maximums[k]));
    }
    return c;
}

QByteArray configurationText(const Configuration &c)
{
    QStringList lines;
    for (const std::int32_t value : c.values)
        lines << QString::number(value);
    // The section order readConfiguration expects; every line, the last included, ends in LF.
    lines << c.assignments << c.reverseFlags << c.minimums << c.maximums;
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + '\n';
    return text;
}

std::array<bool, kMaxControls> assignedAfterLoad(const Configuration &c,
                                                 const std::array<bool, kMaxControls> &assignedBefore)
{
    std::array<bool, kMaxControls> assigned = assignedBefore;
    // A recognised name only ever sets a flag; an unknown name or "NA" leaves the earlier state.
    for (int k = 0; k < c.assignments.size() && k < kMaxControls; ++k) {
        if (assignmentIndex(c.assignments[k]) >= 0)
            assigned[k] = true;
    }
    return assigned;
}

ConfigurationReading readConfiguration(const QByteArray &bytes, const QString &fileName, int controls, int pots,
                                       const std::array<bool, kMaxControls> &assignedBefore)
{
    ConfigurationReading reading;
    const QStringList lines = splitLines(decodeText(bytes));
    // For 5 controls and 3 pots: 15 + 6 = 21 lines; lines past those are ignored.
    const int needed = 3 * controls + 2 * pots;
    if (lines.size() < needed) {
        reading.error = QStringLiteral("%1 holds %2, but this effect's configuration has %3. "
                                       "Nothing was loaded.")
                            .arg(fileName, counted(lines.size(), QStringLiteral("line"), QStringLiteral("lines")),
                                 QString::number(needed));
        return reading;
    }

    Configuration c;
    int at = 0;
    for (int k = 0; k < controls; ++k, ++at) {
        const std::optional<std::int32_t> value = parseInteger(lines[at]);
        // Stops at the first value line that is not an integer, with nothing applied.
        if (!value) {
            reading.error = notAnIntegerMessage(lines[at]);
            return reading;
        }
        c.values.push_back(*value);
    }
    c.assignments = lines.mid(at, controls);
    at += controls;
    c.reverseFlags = lines.mid(at, controls);
    at += controls;
    c.minimums = lines.mid(at, pots);
    at += pots;
    c.maximums = lines.mid(at, pots);

    const std::array<bool, kMaxControls> assigned = assignedAfterLoad(c, assignedBefore);
    // Limits of pots assigned neither before nor by the file stay unchecked, kept as written text.
    for (const QStringList *limits : {&c.minimums, &c.maximums}) {
        for (int k = 0; k < pots; ++k) {
            if (assigned[k] && !parseInteger(limits->at(k))) {
                reading.error = notAnIntegerMessage(limits->at(k), QStringLiteral("Integer"));
                return reading;
            }
        }
    }
    // Reached only when every check passed, so error stays empty.
    reading.configuration = c;
    return reading;
}

}  // namespace protocol
