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

    // Every line of the log, whole and in order, also those the memo shows later.
    QStringList lines() const;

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
    void queueLine();
    void flush();
    void appendToMemo(qsizetype from, qsizetype to);

    QStringList lines_;
    qsizetype shown_ = 0;        // lines_ already in the memo
    qsizetype scrollAfter_ = 0;  // the memo scrolls to its end once it shows this many lines
    int burst_ = 0;              // lines appended at once since the event loop last ran
    QTimer flushTimer_;
};
