#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace protocol {

// The run time's standard text-to-integer conversion: leading blanks, an
// optional sign, decimal digits and nothing after them, within 32 bits.
std::optional<std::int32_t> parseInteger(QStringView text);

// "'<text>' is not a valid integer value", with a type name "... for <type>
// type"; the text is quoted by its head only.
QString notAnIntegerMessage(QStringView text, const QString &typeName = QString());

// The conversion, raising notAnIntegerMessage on failure.
std::int32_t StrToInt(const QString &text, const QString &typeName = QString());

}  // namespace protocol
