#pragma once

#include "editor/dialog_service.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

// Records every box the editor shows and answers as the test says.
class ScriptedDialogs : public DialogService {
public:
    enum class Kind { Message, Confirm, Error, OpenFile };
    struct Box {
        Kind kind;
        QString text;
    };

    void message(const QString &text) override { record(Kind::Message, text); }
    Answer confirm(const QString &text) override
    {
        record(Kind::Confirm, text);
        if (answers.empty())
            return Answer::Yes;
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void error(const QString &text) override { record(Kind::Error, text); }
    QString openFile(const QString &filter, int) override
    {
        record(Kind::OpenFile, filter);
        if (files.empty())
            return QString();
        const QString file = files.front();
        files.pop_front();
        return file;
    }

    QStringList texts() const
    {
        QStringList all;
        for (const Box &box : boxes)
            all << box.text;
        return all;
    }
    QStringList texts(Kind kind) const
    {
        QStringList all;
        for (const Box &box : boxes) {
            if (box.kind == kind)
                all << box.text;
        }
        return all;
    }
    void clear() { boxes.clear(); }

    std::vector<Box> boxes;
    std::deque<Answer> answers;  // confirmations; Yes when none is left
    std::deque<QString> files;   // file choices; cancelled when none is left

private:
    void record(Kind kind, const QString &text)
    {
        boxes.push_back({kind, text});
    }
};
