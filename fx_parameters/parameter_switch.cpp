#include "fx_parameters/parameter_switch.h"

#include <QPainter>
#include <QStyleOption>

ParameterSwitch::ParameterSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setObjectName(QStringLiteral("switchstyle"));
    setFocusPolicy(Qt::StrongFocus);
}

QSize ParameterSwitch::sizeHint() const
{
    return {40, 20};
}

void ParameterSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;

    // The plain look; a style sheet's rule for the switch paints over it. The
    // keyboard's mark is the outline in the text colour, as on the other
    // controls: a style sheet draws it by its own focus rule.
    painter.setPen(palette().color(group, hasFocus() ? QPalette::WindowText : QPalette::Mid));
    painter.setBrush(palette().color(group, isChecked() ? QPalette::Highlight : QPalette::Button));
    painter.drawRoundedRect(track, radius, radius);
    QStyleOption option;
    option.initFrom(this);
    option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const qreal knob = height() - 6;
    const qreal x = isChecked() ? width() - knob - 3 : 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(group, foregroundRole()));
    painter.drawEllipse(QRectF(x, 3, knob, knob));
}
