#pragma once

#include <QList>
#include <QPalette>
#include <QProxyStyle>

// The application's style: the platform's own, drawing the same pixels. The
// style caches each arrow it draws (the drop-down lists' arrows above all) in
// the application's pixmap cache under the palette's identity, and a style
// sheet hands it a palette made afresh at every paint: each paint of a list
// would add an arrow that nothing finds again, and the cache would fill with
// them. Arrows are drawn here with one palette object per set of colours.
class SteadyPaletteStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    QPalette steady(const QPalette &palette) const;

    // The latest first; a look has a few, and the oldest go past the bound.
    static constexpr qsizetype kPalettes = 16;
    mutable QList<QPalette> palettes_;
};
