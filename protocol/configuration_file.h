#pragma once

#include "protocol/assignments.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The per-effect configuration file: one item a line, LF after every line, in
// five sections: S values, S assignment names, S reverse flags ("T"/"F"), then
// P minimum and P maximum percentages. Nothing in it names the effect or the
// counts: the parameter window's layout gives S and P.
namespace protocol {

// The two percent rules are not inverse to each other, and stored files rely
// on both: 1023 is written as 100, 100 reads as 1024, which writes as 101.
std::uint32_t percentWritten(std::uint32_t value);
std::uint32_t percentRead(std::uint32_t percent);

struct Configuration {
    std::vector<std::int32_t> values;  // S
    QStringList assignments;           // S, as written: a name of AssignItems or anything else
    QStringList reverseFlags;          // S, as written
    QStringList minimums;              // P percentages, as written
    QStringList maximums;              // P
};

using MinMaxTable = std::array<std::uint32_t, kMaxControls>;

// What Save writes for the tables of an effect with S controls and P pots.
Configuration configurationFrom(const std::vector<std::int32_t> &values, const AssignTableType &table,
                                const ReverseFlags &reversed, const MinMaxTable &minimums,
                                const MinMaxTable &maximums, int controls, int pots);
QByteArray configurationText(const Configuration &configuration);

// The pots whose limit lines Load converts: assigned before it, or by a name
// of the file's assignment section.
std::array<bool, kMaxControls> assignedAfterLoad(const Configuration &configuration,
                                                 const std::array<bool, kMaxControls> &assignedBefore);

// Far above what Save ever writes (24 controls take well under 1 KB): a
// larger file is no configuration, and is not read.
constexpr qint64 kConfigurationFileLimit = 1024 * 1024;

struct ConfigurationReading {
    std::optional<Configuration> configuration;
    QString error;  // when refused: nothing of the file may be applied
};

// Reads and checks the whole file before anything is applied: enough lines
// for the layout, every value line an integer, and the limit lines of the
// pots that will be assigned integers too.
ConfigurationReading readConfiguration(const QByteArray &bytes, const QString &fileName, int controls, int pots,
                                       const std::array<bool, kMaxControls> &assignedBefore);

}  // namespace protocol
