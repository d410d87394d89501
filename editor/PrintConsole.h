#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class TformPrint;
}

// The log console: every step of the editor's work, collected unseen.
class TformPrint : public QWidget {
    Q_OBJECT

public:
    explicit TformPrint(QWidget *parent = nullptr);
    ~TformPrint() override;

    void PrintLog(const QString &text);
    void addToMemo(const QString &text);

    // The lines the log keeps, in order, also those the memo shows later: a
    // line as protocol::keptLogLine keeps it, the oldest gone past the bound.
    QStringList lines() const;

    // What the log keeps in all, the oldest lines going first: some 8 MB of
    // text. That is 70,000 ordinary lines (a read request writes about 400, a
    // firmware run some hundreds), or 200 effect clicks with the program each
    // logs, or 30 lines at the cap: hours of work. A line counts kLineCost
    // more for its own keeping, so that a flood of empty lines is bounded too.
    static constexpr qsizetype kKeptCharacters = 4 * 1024 * 1024;
    static constexpr qsizetype kLineCost = 32;

    // What the memo shows of a line: a line too long to lay out quickly keeps
    // its start and end around the number of characters left out.
    static QString memoText(const QString &line);

    bool ConsoleAutoScroll = false;

    std::unique_ptr<Ui::TformPrint> ui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void btnClearClick();
    void CheckBox1Change();
    void btnScrollTopClick();
    void addLines(const QString &text);
    void keep(const QString &line);
    void dropOldest();
    void removeFromMemo(qsizetype count);
    void queueLine();
    void flush();
    void appendToMemo(qsizetype from, qsizetype to);

    QStringList lines_;
    qsizetype kept_ = 0;         // what lines_ counts against kKeptCharacters
    qsizetype shown_ = 0;        // lines_ already in the memo
    qsizetype scrollAfter_ = 0;  // the memo scrolls to its end once it shows this many lines
    int burst_ = 0;              // lines appended at once since the event loop last ran
    QTimer flushTimer_;
};
