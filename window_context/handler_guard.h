#pragma once

#include "protocol/editor_error.h"
#include "window_context/dialog_service.h"

#include <exception>

// Shows in the error box what ended a handler.
void showHandlerError(DialogService &dialogs, const std::exception_ptr &error) noexcept;

// Every handler runs inside this, so that no exception crosses the event loop.
template <typename Handler>
void guarded(DialogService &dialogs, Handler &&handler) noexcept
{
    try {
        handler();
    } catch (...) {
        showHandlerError(dialogs, std::current_exception());
    }
}
