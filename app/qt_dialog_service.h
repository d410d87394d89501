#pragma once

#include "window_context/dialog_service.h"

// The Qt dialogs, for the installed editor.
class QtDialogService : public DialogService {
public:
    void message(const QString &text) override;
    Answer confirm(const QString &text, Answer byDefault) override;
    void error(const QString &text) override;
    QString openFile(const QString &filter, int filterIndex) override;
};
