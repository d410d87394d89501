#pragma once

#include "window_context/dialog_service.h"

#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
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
    // The next scripted answer, or the box's default when none is left.
    Answer confirm(const QString &text, Answer byDefault) override
    {
        record(Kind::Confirm, text);
        if (answers.empty())
            return byDefault;
        const Answer next = answers.front();
        answers.pop_front();
        return next;
    }
    void error(const QString &text) override { record(Kind::Error, text); }
    QString openFile(const QString &filter, int filterIndex) override
    {
        record(Kind::OpenFile, filter);
        lastFilterIndex = filterIndex;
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
    std::deque<Answer> answers;  // confirmations; the box's default when none is left
    std::deque<QString> files;   // file choices; cancelled when none is left
    int lastFilterIndex = 0;

    // Like a real modal box: a box runs an event loop of its own for as many
    // milliseconds as shownForMs gives for its text, so timers and waits go on
    // underneath it; whileShown runs as it opens.
    std::function<int(const QString &text)> shownForMs;
    std::function<void(const QString &text)> whileShown;

private:
    void record(Kind kind, const QString &text)
    {
        boxes.push_back({kind, text});
        const int ms = shownForMs ? shownForMs(text) : 0;
        if (ms <= 0)
            return;
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        if (whileShown)
            whileShown(text);
        loop.exec();
    }
};
