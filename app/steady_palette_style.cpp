/*
 * Draws arrow primitives through a palette taken from a short most-recently-used list, so equal
 * palettes reach the base style as the same stored palette. Every other primitive, and any call
 * without an option, passes straight through.
 */
#include "app/steady_palette_style.h"

#include <QStyleOption>

void SteadyPaletteStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    const bool arrow = element == PE_IndicatorArrowDown || element == PE_IndicatorArrowLeft ||
                       element == PE_IndicatorArrowRight || element == PE_IndicatorArrowUp;
    if (!arrow || !option) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // An arrow takes a plain option: nothing is lost in the copy.
    QStyleOption steadyOption(*option);
    steadyOption.palette = steady(option->palette);
    steadyOption.palette.setCurrentColorGroup(option->palette.currentColorGroup());
    QProxyStyle::drawPrimitive(element, &steadyOption, painter, widget);
}

QPalette SteadyPaletteStyle::steady(const QPalette &palette) const
{
    // A match moves to the front and the stored copy is returned. A new palette goes to the front,
    // dropping the oldest once 16 are held.
    for (qsizetype i = 0; i < palettes_.size(); ++i) {
        if (palettes_.at(i) == palette) {
            palettes_.move(i, 0);
            return palettes_.first();
        }
    }
    if (palettes_.size() == kPalettes)
        palettes_.removeLast();
    palettes_.prepend(palette);
    return palette;
}
