#pragma once

#include "protocol/editor_error.h"
#include "window_context/dialog_service.h"

#include <QString>

#include <exception>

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
