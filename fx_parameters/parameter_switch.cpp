#include "fx_parameters/parameter_switch.h"

#include <QPainter>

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
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const qreal radius = track.height() / 2;
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::Mid));
    painter.setBrush(palette().color(group, isChecked() ? QPalette::Highlight : QPalette::Button));
    painter.drawRoundedRect(track, radius, radius);

    const qreal knob = height() - 2;
    const qreal x = isChecked() ? width() - knob - 1 : 1;
    painter.setBrush(palette().color(group, QPalette::Light));
    painter.drawEllipse(QRectF(x, 1, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(group, QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
}
