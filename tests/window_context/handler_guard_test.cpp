/*
 * guarded runs a handler and turns whatever ends it into at most one error box. An EditorError
 * shows its own text and a standard exception shows its message. Anything else thrown shows
 * "Unexpected error". A handler that returns shows nothing. Nothing thrown escapes guarded.
 */
#include "support/scripted_dialogs.h"
#include "window_context/handler_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

TEST(HandlerGuard, WhatEndsAHandlerIsShownInTheErrorBoxAndGoesNoFurther)
{
    const struct {
        const char *what;
        std::function<void()> handler;
        QStringList errors;
    } cases[] = {
        {"nothing", [] {}, {}},
        {"the editor's error", [] { throw protocol::EditorError(QStringLiteral("Resource x not found")); },
         {QStringLiteral("Resource x not found")}},
        {"a standard exception", [] { throw std::runtime_error("bad thing"); }, {QStringLiteral("bad thing")}},
        {"anything else", [] { throw 42; }, {QStringLiteral("Unexpected error")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dialogs object per case keeps each case's boxes separate.
        ScriptedDialogs dialogs;
        guarded(dialogs, c.handler);
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), c.errors);
        // Counting every box, of any kind, shows that nothing beyond the expected error was shown.
        EXPECT_EQ(dialogs.boxes.size(), std::size_t(c.errors.size()));
    }
}

}  // namespace
