#pragma once

#include <QAbstractButton>

// A two-position switch. Its clicked signal fires only when the user clicks
// it (or click() is called), never when code sets its state.
class ParameterSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ParameterSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
