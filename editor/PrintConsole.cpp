#include "editor/PrintConsole.h"

#include "protocol/log_lines.h"
#include "protocol/text_lines.h"
#include "ui_TformPrint.h"

#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// A few lines go into the memo at once; a flood of them waits for the event
// loop and goes in as one edit, which costs far less per line.
constexpr int kImmediateLines = 64;

// The memo lays out a line of megabytes for seconds; such a line shows its ends.
constexpr qsizetype kMemoLineLimit = 4096;
constexpr qsizetype kMemoLineEnd = 1024;

}  // namespace

TformPrint::TformPrint(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TformPrint>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window);
    move(1075, 0);
    // The log only grows and is never edited: no undo history to keep.
    ui->Memo1->document()->setUndoRedoEnabled(false);
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(0);
    connect(&flushTimer_, &QTimer::timeout, this, [this] {
        burst_ = 0;
        flush();
    });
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

QString TformPrint::memoText(const QString &line)
{
    if (line.size() <= kMemoLineLimit)
        return line;
    const qsizetype leftOut = line.size() - 2 * kMemoLineEnd;
    return line.left(kMemoLineEnd) + protocol::leftOutMark(leftOut) + QStringLiteral(" ... ") + line.right(kMemoLineEnd);
}

void TformPrint::addLines(const QString &text)
{
    // A line end inside the text breaks the line, as in the memo itself; one at
    // its end leaves an empty line behind it.
    for (const QString &line : protocol::splitLines(text))
        keep(line);
    if (text.isEmpty() || text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        keep(QString());
    dropOldest();
}

void TformPrint::keep(const QString &line)
{
    lines_ << protocol::keptLogLine(line);
    kept_ += lines_.last().size() + kLineCost;
}

void TformPrint::dropOldest()
{
    qsizetype drop = 0;
    while (kept_ > kKeptCharacters && drop < lines_.size() - 1)
        kept_ -= lines_.at(drop++).size() + kLineCost;
    if (drop == 0)
        return;
    // The memo shows the lines the log keeps, no more.
    const qsizetype shownGone = std::min(drop, shown_);
    removeFromMemo(shownGone);
    lines_.remove(0, drop);
    shown_ -= shownGone;
    scrollAfter_ = std::max<qsizetype>(0, scrollAfter_ - drop);
}

void TformPrint::removeFromMemo(qsizetype count)
{
    if (count == 0)
        return;
    if (count == shown_) {
        ui->Memo1->clear();
        return;
    }
    // Counted in characters, each line with the break behind it: a line's text
    // may hold a character that the memo takes for a break of its own.
    qsizetype characters = 0;
    for (qsizetype i = 0; i < count; ++i)
        characters += memoText(lines_.at(i)).size() + 1;
    QTextCursor cursor(ui->Memo1->document());
    cursor.setPosition(static_cast<int>(characters), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TformPrint::PrintLog(const QString &text)
{
    addLines(text);
    if (ConsoleAutoScroll)
        scrollAfter_ = lines_.size();
    queueLine();
}

void TformPrint::addToMemo(const QString &text)
{
    addLines(text);
    queueLine();
}

void TformPrint::queueLine()
{
    // Unseen, the memo waits until it is shown: laying out lines nobody sees
    // would cost every handler that logs.
    if (!isVisible())
        return;
    if (!flushTimer_.isActive())
        flushTimer_.start();
    if (burst_ < kImmediateLines) {
        ++burst_;
        flush();
    }
}

void TformPrint::flush()
{
    // Lines up to the last one PrintLog asked to scroll to go in first, so that
    // the view rests where it would have had each line gone in on its own.
    if (scrollAfter_ > shown_) {
        appendToMemo(shown_, scrollAfter_);
        ui->Memo1->horizontalScrollBar()->setValue(0);
        QScrollBar *bar = ui->Memo1->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    scrollAfter_ = 0;
    appendToMemo(shown_, lines_.size());
}

void TformPrint::appendToMemo(qsizetype from, qsizetype to)
{
    if (from >= to)
        return;
    QString text;
    if (from > 0)
        text += QLatin1Char('\n');
    for (qsizetype i = from; i < to; ++i) {
        if (i > from)
            text += QLatin1Char('\n');
        text += memoText(lines_.at(i));
    }
    // Appended in place, without the memo's own follow-the-end behaviour, so
    // the view moves only when asked to.
    QScrollBar *bar = ui->Memo1->verticalScrollBar();
    const int keep = bar->value();
    QTextCursor cursor(ui->Memo1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    bar->setValue(keep);
    shown_ = to;
}

void TformPrint::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    flush();
}

QStringList TformPrint::lines() const
{
    return lines_;
}

void TformPrint::btnClearClick()
{
    ui->Memo1->clear();
    lines_.clear();
    kept_ = 0;
    shown_ = 0;
    scrollAfter_ = 0;
}

void TformPrint::CheckBox1Change()
{
    ConsoleAutoScroll = ui->CheckBox1->isChecked();
}

void TformPrint::btnScrollTopClick()
{
    ui->Memo1->verticalScrollBar()->setValue(0);
}
