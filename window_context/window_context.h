#pragma once

#include "protocol/pedal_exchange.h"
#include "window_context/dialog_service.h"

#include <QString>
#include <QStringList>

// The log console as the windows see it; the application forwards to the console.
class WindowLog {
public:
    virtual ~WindowLog() = default;

    // A line at the end of the console, scrolled to when the console asks for it.
    virtual void PrintLog(const QString &text) = 0;
    // Lines that go into the console's memo directly, never scrolled to.
    virtual void addToMemo(const QString &text) = 0;
};

// What every window may use: the one way to the pedal, the dialogs and the log.
struct WindowContext {
    protocol::PedalExchange &exchange;
    DialogService &dialogs;
    WindowLog &log;

    void PrintLog(const QString &text) const { log.PrintLog(text); }
    void addToMemo(const QString &text) const { log.addToMemo(text); }
};

// The lines of the last text resource loaded, shared by the main and the
// parameter window.
struct SharedResourceLines {
    QStringList &ResourceLines;

    // Makes ResourceLines the lines of a text resource.
    void LoadResourceLines(const QString &name) const;
};
