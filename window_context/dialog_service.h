#pragma once

#include <QString>

// Every box, confirmation and file choice of the editor goes through here, so
// that tests can answer them without a person.
class DialogService {
public:
    enum class Answer { Yes, No, Closed };

    virtual ~DialogService() = default;

    virtual void message(const QString &text) = 0;   // modal information box
    virtual Answer confirm(const QString &text) = 0; // Yes / No
    // Yes / No where No is the default, for a step that cannot be undone. A
    // service without default answers asks as confirm() does.
    virtual Answer confirmDefaultNo(const QString &text) { return confirm(text); }
    virtual void error(const QString &text) = 0;     // the application's standard error box
    // filter as "Wave Files (*.wav)|*.wav"; an empty path means cancelled.
    virtual QString openFile(const QString &filter, int filterIndex) = 0;
};
