#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#ifdef QT_GUI_LIB
#include <QImage>
#endif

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

#ifdef QT_GUI_LIB
// An image by its size and format: its pixels as bytes tell a reader nothing.
inline void PrintTo(const QImage &image, std::ostream *os)
{
    *os << "image " << image.width() << 'x' << image.height() << ", format " << image.format();
}
#endif
