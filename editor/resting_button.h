#pragma once

#include <QPointer>
#include <QWidget>

// A button that rests (is disabled) during its own command. Qt hands the
// focus on when a focused widget is disabled; the button gets it back when
// it wakes, unless the user has put the focus elsewhere meanwhile.
class RestingButton {
public:
    RestingButton() = default;
    explicit RestingButton(QWidget *button) : button_(button) {}

    void rest()
    {
        if (!button_)
            return;
        hadFocus_ = button_->window()->focusWidget() == button_;
        button_->setEnabled(false);
        handedTo_ = hadFocus_ ? button_->window()->focusWidget() : nullptr;
    }

    void wake()
    {
        if (!button_)
            return;
        button_->setEnabled(true);
        if (hadFocus_ && button_->window()->focusWidget() == handedTo_)
            button_->setFocus();
        hadFocus_ = false;
    }

private:
    QPointer<QWidget> button_;
    bool hadFocus_ = false;
    QPointer<QWidget> handedTo_;
};
