#pragma once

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

    QStringList lines() const;

    bool ConsoleAutoScroll = false;

    std::unique_ptr<Ui::TformPrint> ui;

private:
    void FormCreate();
    void btnClearClick();
    void CheckBox1Change();
    void btnScrollTopClick();
    void appendLine(const QString &text);

    bool empty_ = true;  // an empty first line still counts as a line
};
