#pragma once

#include <QString>

// Every box, confirmation and file choice of the editor goes through here, so
// that tests can answer them without a person.
class DialogService {
public:
    enum class Answer { Yes, No, Closed };

    virtual ~DialogService() = default;

    virtual void message(const QString &text) = 0;   // modal information box
    // Yes / No; byDefault (Yes, or No for a step that cannot be undone) is
    // the button that Return presses.
    virtual Answer confirm(const QString &text, Answer byDefault) = 0;
    virtual void error(const QString &text) = 0;     // the application's standard error box
    // filter as "Wave Files (*.wav)|*.wav"; an empty path means cancelled.
    virtual QString openFile(const QString &filter, int filterIndex) = 0;
};
