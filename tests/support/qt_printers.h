#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include <ostream>

// Readable failure messages for Qt's text types.
// Long texts show their start and their length only.
inline void PrintTo(const QString &text, std::ostream *os)
{
    constexpr int kShown = 200;
    *os << '"' << text.left(kShown).toStdString() << '"';
    if (text.size() > kShown)
        *os << "... (" << text.size() << " characters)";
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    constexpr int kShown = 64;
    *os << "bytes " << bytes.left(kShown).toHex(' ').toStdString();
    if (bytes.size() > kShown)
        *os << " ... (" << bytes.size() << " bytes)";
}

inline void PrintTo(const QPoint &point, std::ostream *os)
{
    *os << '(' << point.x() << ", " << point.y() << ')';
}

inline void PrintTo(const QRect &rect, std::ostream *os)
{
    *os << rect.width() << 'x' << rect.height() << " at (" << rect.x() << ", " << rect.y() << ')';
}
