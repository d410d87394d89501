#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The run time's standard text-to-integer conversion: leading blanks, an
// optional sign, decimal digits and nothing after them, within 32 bits.
std::optional<std::int32_t> parseInteger(QStringView text);

// The same, raising "'<text>' is not a valid integer value" on failure; with a
// type name, "'<text>' is not a valid integer value for <type> type".
std::int32_t StrToInt(const QString &text, const QString &typeName = QString());
