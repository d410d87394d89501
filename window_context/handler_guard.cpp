/*
 * Turns the exception that ended a handler into a single error dialog.
 */
#include "window_context/handler_guard.h"

#include <QString>

void showHandlerError(DialogService &dialogs, const std::exception_ptr &error) noexcept
{
    try {
        std::rethrow_exception(error);
    } catch (const protocol::EditorError &e) {
        dialogs.error(e.message());
    } catch (const std::exception &e) {
        // Standard exceptions show what() decoded as local 8-bit text.
        dialogs.error(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        dialogs.error(QStringLiteral("Unexpected error"));
    }
}
