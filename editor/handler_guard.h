#pragma once

#include "editor/dialog_service.h"

#include <QString>

#include <exception>
#include <stdexcept>

// An error that ends the current handler and is shown in the standard error box.
class EditorError : public std::runtime_error {
public:
    explicit EditorError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// Every handler runs inside this, so that no exception crosses the event loop.
template <typename Handler>
void guarded(DialogService &dialogs, Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const EditorError &e) {
        dialogs.error(e.message());
    } catch (const std::exception &e) {
        dialogs.error(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        dialogs.error(QStringLiteral("Unexpected error"));
    }
}
