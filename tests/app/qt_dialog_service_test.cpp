#include "app/qt_dialog_service.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// While the service's box runs its own event loop, a timer finds it and works
// it as a user would. A box that is no dialog, or that the user's keys leave
// open, fails the test and is closed, so that no test waits for a person.
class WhenABoxOpens {
public:
    using Act = std::function<void(QDialog &box)>;

    explicit WhenABoxOpens(Act act) : act_(std::move(act))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }

    bool found() const { return found_; }

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        auto *box = qobject_cast<QDialog *>(modal);
        if (!box) {
            ADD_FAILURE() << "a modal window that is no dialog: " << modal->metaObject()->className();
            modal->close();
            return;
        }
        if (found_) {
            if (++looksAfterActing_ == 200) {
                ADD_FAILURE() << "the box stayed open after the user's keys";
                box->done(QDialog::Rejected);
            }
            return;
        }
        found_ = true;
        // On a desktop a new box is the active window; offscreen it is made
        // so, or the keys would meet a box whose fields have no focus.
        box->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        act_(*box);
    }

    Act act_;
    QTimer timer_;
    bool found_ = false;
    int looksAfterActing_ = 0;
};

// A key goes where the user's keyboard is: the box's focus.
void press(QDialog &box, Qt::Key key)
{
    QWidget *focus = box.focusWidget();
    QTest::keyClick(focus ? focus : &box, key);
}

// What the user does with the box: a key, or the window's close button.
struct Gesture {
    std::optional<Qt::Key> key;  // none: closed by its title bar
};

constexpr Gesture kReturn{Qt::Key_Return};
constexpr Gesture kEscape{Qt::Key_Escape};
constexpr Gesture kClose{std::nullopt};

void perform(QDialog &box, const Gesture &gesture)
{
    if (gesture.key)
        press(box, *gesture.key);
    else
        box.close();
}

// Return presses the default the editor asked for: No where Yes would stop a
// firmware run in the middle of a command. Escape and the close button
// answer No, whichever the default: they start nothing.
struct ConfirmCase {
    const char *name;
    DialogService::Answer byDefault;
    Gesture gesture;
    DialogService::Answer answer;
};

void PrintTo(const ConfirmCase &c, std::ostream *os)
{
    *os << c.name;
}

class QtConfirmTest : public testing::TestWithParam<ConfirmCase> {
};

TEST_P(QtConfirmTest, AnswersWithTheButtonTheUserReaches)
{
    using Answer = DialogService::Answer;
    const ConfirmCase &c = GetParam();
    const QString text = QStringLiteral("A firmware upgrade is running. Quit anyway?");
    QString shown;
    QString title;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    WhenABoxOpens open([&](QDialog &box) {
        auto *question = qobject_cast<QMessageBox *>(&box);
        ASSERT_NE(question, nullptr);
        shown = question->text();
        title = question->windowTitle();
        buttons = question->standardButtons();
        defaultButton = question->standardButton(question->defaultButton());
        perform(box, c.gesture);
    });
    QtDialogService service;
    EXPECT_EQ(service.confirm(text, c.byDefault), c.answer);

    ASSERT_TRUE(open.found());
    EXPECT_EQ(shown, text);
    EXPECT_EQ(title, QStringLiteral("KALVEN Editor"));
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(defaultButton, c.byDefault == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QtConfirmTest,
    testing::Values(
        ConfirmCase{"ReturnOnDefaultNo", DialogService::Answer::No, kReturn, DialogService::Answer::No},
        ConfirmCase{"ReturnOnDefaultYes", DialogService::Answer::Yes, kReturn, DialogService::Answer::Yes},
        ConfirmCase{"EscapeOnDefaultNo", DialogService::Answer::No, kEscape, DialogService::Answer::No},
        ConfirmCase{"EscapeOnDefaultYes", DialogService::Answer::Yes, kEscape, DialogService::Answer::No},
        ConfirmCase{"ClosedOnDefaultNo", DialogService::Answer::No, kClose, DialogService::Answer::No},
        ConfirmCase{"ClosedOnDefaultYes", DialogService::Answer::Yes, kClose, DialogService::Answer::No}),
    [](const testing::TestParamInfo<ConfirmCase> &info) { return std::string(info.param.name); });

// The information box and the error box: one OK, which Return and Escape
// both press, and the call returns once the box is gone.
struct MessageCase {
    const char *name;
    void (QtDialogService::*show)(const QString &);
    QMessageBox::Icon icon;
    Gesture gesture;
};

void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.name;
}

class QtMessageTest : public testing::TestWithParam<MessageCase> {
};

TEST_P(QtMessageTest, ShowsTheTextUntilTheUserDismissesIt)
{
    const MessageCase &c = GetParam();
    const QString text = QStringLiteral("Firmware Upgrade Complete, device will now restart");
    QString shown;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    WhenABoxOpens open([&](QDialog &box) {
        auto *message = qobject_cast<QMessageBox *>(&box);
        ASSERT_NE(message, nullptr);
        shown = message->text();
        title = message->windowTitle();
        icon = message->icon();
        buttons = message->standardButtons();
        perform(box, c.gesture);
    });
    QtDialogService service;
    (service.*c.show)(text);

    ASSERT_TRUE(open.found());
    EXPECT_EQ(shown, text);
    EXPECT_EQ(title, QStringLiteral("KALVEN Editor"));
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, QtMessageTest,
    testing::Values(MessageCase{"MessageByReturn", &QtDialogService::message, QMessageBox::Information, kReturn},
                    MessageCase{"MessageByEscape", &QtDialogService::message, QMessageBox::Information, kEscape},
                    MessageCase{"ErrorByReturn", &QtDialogService::error, QMessageBox::Critical, kReturn},
                    MessageCase{"ErrorByEscape", &QtDialogService::error, QMessageBox::Critical, kEscape}),
    [](const testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.name); });

// The editor's "Name (*.ext)|*.ext" filters become the dialog's own, the
// given one (counted from 1) chosen; Escape chooses nothing, and a path
// typed into the dialog comes back as it is.
struct OpenFileCase {
    const char *name;
    const char *filter;
    int filterIndex;
    QStringList nameFilters;
    QString selectedFilter;
};

void PrintTo(const OpenFileCase &c, std::ostream *os)
{
    *os << c.name;
}

class QtOpenFileTest : public testing::TestWithParam<OpenFileCase> {
protected:
    // The dialog's filters as the user sees them, then what the gesture chose.
    QString choose(const std::function<void(QFileDialog &)> &act)
    {
        WhenABoxOpens open([&](QDialog &box) {
            auto *dialog = qobject_cast<QFileDialog *>(&box);
            ASSERT_NE(dialog, nullptr);
            nameFilters = dialog->nameFilters();
            selectedFilter = dialog->selectedNameFilter();
            act(*dialog);
        });
        const OpenFileCase &c = GetParam();
        const QString path = QtDialogService().openFile(QString::fromUtf8(c.filter), c.filterIndex);
        EXPECT_TRUE(open.found());
        return path;
    }

    QStringList nameFilters;
    QString selectedFilter;
};

TEST_P(QtOpenFileTest, OffersTheFiltersAndReturnsTheChoice)
{
    const OpenFileCase &c = GetParam();
    EXPECT_EQ(choose([](QFileDialog &dialog) { press(dialog, Qt::Key_Escape); }), QString());
    EXPECT_EQ(nameFilters, c.nameFilters);
    EXPECT_EQ(selectedFilter, c.selectedFilter);

    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("ir.wav"));
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString chosen = choose([&](QFileDialog &dialog) {
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, wav);
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(chosen, wav);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, QtOpenFileTest,
    testing::Values(OpenFileCase{"LoadIR", "Wave Files (*.wav)|*.wav", 1, {"Wave Files (*.wav)"}, "Wave Files (*.wav)"},
                    OpenFileCase{"SecondOfTwo",
                                 "Wave Files (*.wav)|*.wav|All Files (*.*)|*.*",
                                 2,
                                 {"Wave Files (*.wav)", "All Files (*.*)"},
                                 "All Files (*.*)"},
                    // Upload File before any Load IR: no filter was set.
                    OpenFileCase{"NoFilterYet", "", 0, {"All Files (*)"}, "All Files (*)"}),
    [](const testing::TestParamInfo<OpenFileCase> &info) { return std::string(info.param.name); });

}  // namespace
