#include "app/steady_palette_style.h"
#include "window_context/resource_lines.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <QProxyStyle>
#include <QWidget>

namespace {

// Drop-down lists, enabled, disabled and open to the keyboard, as the
// application's style and `sheet` draw them.
QImage drawLists(QStyle *style, const QString &sheet)
{
    QApplication::setStyle(style);
    qApp->setStyleSheet(sheet);
    QWidget window;
    window.resize(300, 40);
    const struct {
        bool enabled;
        bool focus;
    } kinds[] = {{true, false}, {false, false}, {true, true}};
    int x = 0;
    for (const auto &kind : kinds) {
        auto *box = new QComboBox(&window);
        box->addItems({QStringLiteral("I"), QStringLiteral("EXP")});
        box->setGeometry(x, 10, 90, 20);
        box->setEnabled(kind.enabled);
        if (kind.focus)
            box->setFocus();
        x += 100;
    }
    return window.grab().toImage();
}

// The style only keeps its arrows' palettes: every look draws the same pixels as the platform's style.
TEST(SteadyPaletteStyle, DrawsWhatThePlatformsStyleDraws)
{
    for (const QString &look : {QString(), QStringLiteral("style_0"), QStringLiteral("style_6"), QStringLiteral("style_7")}) {
        SCOPED_TRACE(look.toStdString());
        const QString sheet = look.isEmpty() ? QString() : QString::fromUtf8(LoadResourceBytes(look));
        const QImage platform = drawLists(new QProxyStyle, sheet);
        auto *steady = new SteadyPaletteStyle;
        EXPECT_EQ(drawLists(steady, sheet), platform);
        // Again: the arrows now come with the palettes kept the first time.
        EXPECT_EQ(drawLists(steady, sheet), platform);
    }
    qApp->setStyleSheet(QString());
}

// An arrow in each colour group of one palette, drawn by the same style one
// after the other: each in its own group's colours.
TEST(SteadyPaletteStyle, AnArrowKeepsItsColourGroup)
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::red);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::red);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::blue);
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::red);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::red);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::blue);
    const auto draw = [&palette](const QStyle &style, QPalette::ColorGroup group) {
        QStyleOption option;
        option.rect = QRect(0, 0, 16, 16);
        option.palette = palette;
        option.palette.setCurrentColorGroup(group);
        option.state = group == QPalette::Disabled ? QStyle::State_None : QStyle::State_Enabled;
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter);
        return image;
    };
    const QProxyStyle platform;
    const SteadyPaletteStyle steady;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Active}) {
        SCOPED_TRACE(group);
        EXPECT_EQ(draw(steady, group), draw(platform, group));
    }
}

}  // namespace
