#include "editor/PrintConsole.h"

#include "ui_TformPrint.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TformPrint::TformPrint(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TformPrint>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window);
    move(1075, 0);
    // The log only grows and is never edited: no undo history to keep.
    ui->Memo1->document()->setUndoRedoEnabled(false);
    connect(ui->btnClear, &QPushButton::clicked, this, &TformPrint::btnClearClick);
    connect(ui->CheckBox1, &QCheckBox::stateChanged, this, &TformPrint::CheckBox1Change);
    connect(ui->btnScrollTop, &QPushButton::clicked, this, &TformPrint::btnScrollTopClick);
    FormCreate();
}

TformPrint::~TformPrint() = default;

void TformPrint::FormCreate()
{
    ConsoleAutoScroll = false;
}

void TformPrint::appendLine(const QString &text)
{
    // Appended in place, without the memo's own follow-the-end behaviour, so
    // the view moves only when asked to.
    QScrollBar *bar = ui->Memo1->verticalScrollBar();
    const int keep = bar->value();
    QTextDocument *document = ui->Memo1->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // One edit: the layout is brought up to date once per line, not per step.
    cursor.beginEditBlock();
    if (!empty_)
        cursor.insertBlock();
    empty_ = false;
    cursor.insertText(text);
    cursor.endEditBlock();
    bar->setValue(keep);
}

void TformPrint::PrintLog(const QString &text)
{
    appendLine(text);
    if (ConsoleAutoScroll) {
        ui->Memo1->horizontalScrollBar()->setValue(0);
        QScrollBar *bar = ui->Memo1->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

void TformPrint::addToMemo(const QString &text)
{
    appendLine(text);
}

QStringList TformPrint::lines() const
{
    if (empty_)
        return {};
    return ui->Memo1->toPlainText().split(QLatin1Char('\n'));
}

void TformPrint::btnClearClick()
{
    ui->Memo1->clear();
    empty_ = true;
}

void TformPrint::CheckBox1Change()
{
    ConsoleAutoScroll = ui->CheckBox1->isChecked();
}

void TformPrint::btnScrollTopClick()
{
    ui->Memo1->verticalScrollBar()->setValue(0);
}
