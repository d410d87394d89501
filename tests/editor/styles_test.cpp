#include "support/editor_fixture.h"
#include "support/file_reads.h"

#include "fx_parameters/parameter_switch.h"
#include "support/contrast.h"
#include "ui_TformFirmwareUpgrade.h"
#include "window_context/resource_lines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QtMath>

#include <string>
#include <vector>

namespace {

class StylesTest : public EditorTest {
protected:
    void writeStyleFile(const QByteArray &content)
    {
        QDir().mkpath(documentsPath(QStringLiteral("KALVEN")));
        QFile file(documentsPath(QStringLiteral("KALVEN/style.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    static QString styleSheet(int n)
    {
        return QString::fromUtf8(LoadResourceBytes(QStringLiteral("style_%1").arg(n)));
    }

    // Every style, and the toolkit's own look (-1).
    static constexpr int kLooks[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7};
    static void applyLook(int n) { qApp->setStyleSheet(n < 0 ? QString() : styleSheet(n)); }

    TformFXParameters &parameters() { return *app->formFXParameters; }

    struct NamedControl {
        const char *what;  // for the failure message
        QWidget *control;
    };

    // Presses Tab in the control's window until the control has the keyboard.
    static void tabTo(QWidget *control)
    {
        QWidget *window = control->window();
        const int stops = window->findChildren<QWidget *>().size() + 1;
        for (int i = 0; i < stops && !control->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus()) << "Tab never reached it";
    }

    static void activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
};

// Where the closed box draws its text, as its style lays it out.
QRect textField(const QComboBox *box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.currentText = box->currentText();
    option.subControls = QStyle::SC_All;
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
}

TEST_F(StylesTest, StartMakesTheDocumentsFolders)
{
    start();
    EXPECT_TRUE(QFileInfo(documentsPath(QStringLiteral("KALVEN/Vireo"))).isDir());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(StylesTest, AFolderThatCannotBeMadeIsReportedAndStartUpGoesOn)
{
    QDir().mkpath(documentsPath());
    QFile blocker(documentsPath(QStringLiteral("KALVEN")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    start();
    const QStringList boxes = dialogs.texts();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Error creating folder: "))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Error creating subfolder: "))) << boxes[1].toStdString();
    EXPECT_EQ(main().LookMenuItems.size(), 7u);
    EXPECT_EQ(qApp->styleSheet(), styleSheet(0));  // the steps after the folders still ran
}

TEST_F(StylesTest, TheLookMenuOffersSevenStyles)
{
    start();
    QStringList texts;
    for (QAction *action : main().menuLook->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
    for (QAction *action : main().menuLook->actions())
        EXPECT_FALSE(action->isCheckable());
}

TEST_F(StylesTest, ChoosingAStyleAppliesItAndRecordsItsNumber)
{
    start();
    main().LookMenuItems[3]->trigger();
    EXPECT_EQ(qApp->styleSheet(), styleSheet(3));
    QFile file(documentsPath(QStringLiteral("KALVEN/style.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("3"));

    // The style reaches the switches by their object name, and windows made later.
    QWidget later;
    QAbstractButton *button = new QPushButton(&later);
    button->setObjectName(QStringLiteral("switchstyle"));
    later.show();
    EXPECT_EQ(button->palette().color(QPalette::Window).name(QColor::HexRgb).toUpper(), QStringLiteral("#3D3D3D"));
}

TEST_F(StylesTest, TheRecordedStyleIsAppliedAtStart)
{
    const struct {
        const char *file;
        int style;  // -1: the toolkit's own look
    } cases[] = {
        {nullptr, 0}, {"4", 4}, {" 4", 4}, {"+4", 4}, {"7", 7}, {"9", -1}, {"-1", -1}, {"\xEF\xBB\xBF" "2", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        if (c.file)
            writeStyleFile(c.file);
        start();
        EXPECT_EQ(qApp->styleSheet(), c.style < 0 ? QString() : styleSheet(c.style));
        EXPECT_TRUE(dialogs.boxes.empty());
        TearDown();
    }
}

TEST_F(StylesTest, AStyleFileThatIsNoNumberGivesStyleZeroAndALogLine)
{
    for (const char *bad : {"", "3\n", "three"}) {
        SCOPED_TRACE(bad);
        writeStyleFile(bad);
        start();
        EXPECT_EQ(qApp->styleSheet(), styleSheet(0));
        EXPECT_TRUE(dialogs.boxes.empty());
        QCoreApplication::processEvents();
        EXPECT_EQ(log().filter(QStringLiteral("style.txt does not hold a style number")).size(), 1);
        TearDown();
    }
}

// A style number is a few bytes: a larger file is not read, and the program
// starts with style 0 as for a text that is not a number.
TEST_F(StylesTest, AStyleFileLargerThanAnyNumberIsNotRead)
{
    const struct {
        const char *what;
        QByteArray text;
        qint64 size;  // sparse behind the text, if larger
        int style;
    } cases[] = {
        {"64 bytes, blanks before the number", QByteArray(63, ' ') + "4", 64, 4},
        {"65 bytes, blanks before the number", QByteArray(64, ' ') + "4", 65, 0},
        {"16 MB behind a number", "4", 16 << 20, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeStyleFile(c.text);
        const QString path = documentsPath(QStringLiteral("KALVEN/style.txt"));
        ASSERT_TRUE(QFile::resize(path, c.size));
        const FileReads reads(path);

        start();

        EXPECT_EQ(qApp->styleSheet(), styleSheet(c.style));
        EXPECT_TRUE(dialogs.boxes.empty());
        QCoreApplication::processEvents();
        EXPECT_EQ(log().filter(QStringLiteral("style.txt does not hold a style number; style 0 is used")).size(),
                  c.style == 0 ? 1 : 0);
        EXPECT_EQ(reads.any(), c.style != 0);
        TearDown();
    }
}

TEST_F(StylesTest, AStyleThatCannotBeRecordedIsStillApplied)
{
    start();
    QDir(documentsPath(QStringLiteral("KALVEN"))).removeRecursively();
    main().LookMenuItems[5]->trigger();
    EXPECT_EQ(qApp->styleSheet(), styleSheet(5));
    const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("style.txt"))) << errors[0].toStdString();
}

TEST_F(StylesTest, EveryAssignmentFitsItsBoxInEveryLook)
{
    start();
    selectEffect(0, QStringLiteral("Clean Boost"));
    for (const int look : kLooks) {
        SCOPED_TRACE(look);
        applyLook(look);
        // Boxes made before the change of look, then boxes made under it.
        for (const bool rebuilt : {false, true}) {
            SCOPED_TRACE(rebuilt ? "rebuilt" : "restyled");
            if (rebuilt)
                selectEffect(0, QStringLiteral("Clean Boost"));
            for (int k = 0; k < 3; ++k) {
                QComboBox *box = parameters().AssignBoxes[k];
                ASSERT_TRUE(box);
                box->ensurePolished();
                EXPECT_EQ(box->geometry(), QRect(300, 25 * k + 10, 50, 20));
                int widest = 0;
                for (int i = 0; i < box->count(); ++i)
                    widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
                // The label is drawn a pixel in from either side of the field.
                EXPECT_GE(textField(box).width(), widest + 2) << "widest item " << widest;
            }
        }
    }
}

TEST_F(StylesTest, DisabledControlsLookDisabledInEveryStyle)
{
    start();
    selectEffect(2, QStringLiteral("Guitar Synth"));  // pots, switches and selectors
    TformFXParameters &w = parameters();
    w.MultiSwitchBoxes[23]->setCurrentIndex(1);
    w.AssignBoxes[1]->setCurrentIndex(1);
    w.ReverseCheckBoxes[1]->setChecked(true);
    w.PotTrackBars[0]->setValue(600);
    const NamedControl controls[] = {
        {"pot", w.PotTrackBars[0]},
        {"switch", w.SwitchControls[10]},
        {"selector, nothing chosen", w.MultiSwitchBoxes[22]},
        {"selector", w.MultiSwitchBoxes[23]},
        {"assignment box, nothing chosen", w.AssignBoxes[0]},
        {"assignment box", w.AssignBoxes[1]},
        {"Reverse box", w.ReverseCheckBoxes[0]},
        {"Reverse box, ticked", w.ReverseCheckBoxes[1]},
        {"MIN", w.MinButtons[0]},
        {"firmware choice", app->formFirmwareUpgrade->ui->cmbFirmwareChoose},
    };
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        applyLook(n);
        for (const auto &c : controls) {
            SCOPED_TRACE(c.what);
            c.control->setEnabled(true);
            const QImage enabled = c.control->grab().toImage();
            c.control->setEnabled(false);
            const QImage disabled = c.control->grab().toImage();
            EXPECT_NE(enabled, disabled);
        }
    }
}

struct FocusMark {
    int changed = 0;  // pixels that differ at all
    int seen = 0;     // pixels that differ by the contrast asked or more
};

FocusMark measureMark(const QImage &unfocused, const QImage &focused, double minContrast)
{
    FocusMark mark;
    for (int y = 0; y < unfocused.height(); ++y) {
        for (int x = 0; x < unfocused.width(); ++x) {
            const QRgb before = unfocused.pixel(x, y);
            const QRgb after = focused.pixel(x, y);
            if (before == after)
                continue;
            ++mark.changed;
            if (contrastRatio(before, after) >= minContrast)
                ++mark.seen;
        }
    }
    return mark;
}

// The control as the screen shows it: its window's rendering at its place.
// A window is opaque on screen: what its style leaves transparent is black.
QImage onScreen(const QWidget *control)
{
    QWidget *window = control->window();
    QImage image(control->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, window->grab(QRect(control->mapTo(window, QPoint(0, 0)), control->size())));
    return image;
}

// The pixels of a 1-px outline round what a control's focus mark goes
// round: the box of a check box, the control itself otherwise.
int outlineRound(QWidget *control)
{
    QSize size = control->size();
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        size = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).size();
    }
    return 2 * (size.width() + size.height()) - 4;
}

TEST_F(StylesTest, KeyboardFocusShowsOnEveryControlInEveryLook)
{
    start();
    connectPedal();
    selectEffect(2, QStringLiteral("Guitar Synth"));  // pots, switches and selectors
    TformFXParameters &w = parameters();
    w.EnableDisableControls(true);
    for (QPushButton *button : {w.MinButtons[0], w.MaxButtons[0], w.ClearButtons[0]})
        button->setEnabled(true);  // as when the knob is assigned
    w.SwitchControls[11]->setChecked(true);
    w.ReverseCheckBoxes[1]->setChecked(true);
    app->formFirmwareUpgrade->show();

    // A pixel belongs to the mark when focus changes it by 3:1 or more: the
    // contrast a focus mark needs against the same pixels unfocused, so that
    // eyes that see less contrast still find it. The text colour over a
    // control's grey outline gives 4:1 or more, the palette's highlight 1.3:1.
    // The toolkit's own look (where style.txt names no style) draws marks of
    // its own, its highlight darkened over its grey outline, 2.3:1: it is
    // held to 2:1, above the plain highlight there (1.9:1).
    constexpr double kInStyles = 3.0;
    constexpr double kInToolkitLook = 2.0;
    // How much of the outline round it a control's mark must cover, by kind
    // of control and look. Our styles outline every control in the text
    // colour, all round but where rounded corners blend; the toolkit marks
    // no list at all, a gap of its own that no style of ours has.
    struct MarkRule {
        double inStyles;
        double inToolkitLook;  // 0: nothing asked
    };
    const MarkRule slider{0.9, 0.75}, box{0.9, 0.75}, checkBox{0.9, 0.9}, button{0.8, 0.65}, list{0.9, 0},
        roundSwitch{0.6, 0.6};
    const struct {
        const char *what;
        QWidget *control;
        MarkRule rule;
    } controls[] = {
        {"pot", w.PotTrackBars[0], slider},
        {"switch", w.SwitchControls[10], roundSwitch},
        {"switch, on", w.SwitchControls[11], roundSwitch},
        {"selector", w.MultiSwitchBoxes[22], box},
        {"assignment box", w.AssignBoxes[0], box},
        {"Reverse box", w.ReverseCheckBoxes[0], checkBox},
        {"Reverse box, ticked", w.ReverseCheckBoxes[1], checkBox},
        {"MIN", w.MinButtons[0], button},
        {"MAX", w.MaxButtons[0], button},
        {"C", w.ClearButtons[0], button},
        {"category list", ui().lstCategory, list},
        {"effect list", ui().lstEffects, list},
        {"Upload Selected Effect", ui().btnUpload, button},
        {"?", ui().btnGetFXInfo, button},
        {"firmware choice", app->formFirmwareUpgrade->ui->cmbFirmwareChoose, box},
        {"Upgrade Firmware", app->formFirmwareUpgrade->ui->btnUpgradeFirmware, button},
    };
    for (const int look : kLooks) {
        applyLook(look);
        const bool toolkit = look < 0;
        const double minContrast = toolkit ? kInToolkitLook : kInStyles;
        for (const auto &c : controls) {
            const double share = toolkit ? c.rule.inToolkitLook : c.rule.inStyles;
            if (share == 0)
                continue;
            SCOPED_TRACE(std::string(c.what) + " in look " + std::to_string(look));
            ASSERT_TRUE(c.control->isEnabled());
            activate(c.control->window());
            c.control->clearFocus();
            const QImage unfocused = onScreen(c.control);
            tabTo(c.control);
            const FocusMark mark = measureMark(unfocused, onScreen(c.control), minContrast);
            const int outline = outlineRound(c.control);
            EXPECT_GE(mark.seen, qCeil(share * outline))
                << mark.changed << " pixels change on focus, " << mark.seen << " of them by " << minContrast
                << ":1 or more, of an outline of " << outline << " pixels";
        }
    }
}

// The pixels of a line of text that stand at `minContrast` or more against
// its background: along each row of pixels, the colour most of them have
// (a highlight may run from one colour to another downwards).
int standingOut(const QImage &image, const QRect &area, double minContrast)
{
    const QRect inside = area & image.rect();
    int seen = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        QHash<QRgb, int> counts;
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
        QRgb background = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                background = it.key();
            }
        }
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (contrastRatio(it.key(), background) >= minContrast)
                seen += it.value();
        }
    }
    return seen;
}

// Glyphs drawn without smoothing show the text's own colour in every pixel
// they cover, so that the text's colour can be told from its edges.
class UnsmoothedText {
public:
    UnsmoothedText() : saved_(QApplication::font())
    {
        QFont font = saved_;
        font.setStyleStrategy(QFont::NoAntialias);
        QApplication::setFont(font);
    }
    ~UnsmoothedText() { QApplication::setFont(saved_); }
    UnsmoothedText(const UnsmoothedText &) = delete;
    UnsmoothedText &operator=(const UnsmoothedText &) = delete;

private:
    const QFont saved_;
};

// What pops up over the windows: the menus, the drop-down lists and the
// message boxes. Their text must stand at 4.5:1 against its background, the
// contrast text needs to read, in every look and where the mouse highlights
// it, as the screen shows it (what a style leaves transparent is black
// there). The toolkit's own look highlights in white on its blue, 3.7:1: its
// highlighted text is a gap of its own, held to nothing here.
TEST_F(StylesTest, PopUpTextReadsInEveryLook)
{
    constexpr double kText = 4.5;
    const UnsmoothedText unsmoothed;
    start();
    connectPedal();
    selectEffect(2, QStringLiteral("Guitar Synth"));  // selectors
    TformFXParameters &w = parameters();
    w.EnableDisableControls(true);
    w.MultiSwitchBoxes[23]->setCurrentIndex(1);  // its list opens on that row

    struct Line {
        std::string what;
        bool highlighted;
        QImage image;  // of the pop-up, as on screen
        QRect area;
    };
    for (const int look : kLooks) {
        SCOPED_TRACE("look " + std::to_string(look));
        applyLook(look);
        std::vector<Line> lines;

        activate(&main());
        for (QMenu *menu : {main().menuFile, main().menuSettings}) {
            menu->popup(main().mapToGlobal(QPoint(0, main().MenuBar1->height())));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            const QImage image = onScreen(menu);
            // What is greyed out is read as unavailable, not as text.
            for (QAction *action : menu->actions()) {
                if (!action->isVisible() || !action->isEnabled())
                    continue;
                const std::string what = "menu item " + action->text().toStdString();
                lines.push_back({what, false, image, menu->actionGeometry(action)});
                menu->setActiveAction(action);  // as under the mouse
                lines.push_back({what, true, onScreen(menu), menu->actionGeometry(action)});
                menu->setActiveAction(nullptr);
            }
            menu->hide();
        }

        activate(&w);
        for (QComboBox *box : {w.MultiSwitchBoxes[22], w.MultiSwitchBoxes[23], w.AssignBoxes[0]}) {
            box->showPopup();
            QAbstractItemView *view = box->view();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
            const QRect shown = view->viewport()->geometry();
            const auto row = [&](int i) {
                return view->visualRect(box->model()->index(i, 0)).translated(shown.topLeft()) & shown;
            };
            const QImage opened = onScreen(view);
            for (int i = 0; i < box->count(); ++i) {
                const std::string what = "list item " + box->itemText(i).toStdString();
                lines.push_back({what, i == box->currentIndex(), opened, row(i)});
                view->setCurrentIndex(box->model()->index(i, 0));  // as under the mouse
                lines.push_back({what, true, onScreen(view), row(i)});
            }
            box->hidePopup();
        }

        // The boxes the editor shows are the toolkit's message boxes.
        QMessageBox box(QMessageBox::Information, QStringLiteral("KALVEN Editor"),
                        QStringLiteral("FX Configuration File Loaded"), QMessageBox::Ok);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const QLabel *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_TRUE(label);
        lines.push_back({"message", false, onScreen(label), label->rect()});
        box.hide();

        // Drawn without smoothing, text stands out in every pixel it covers:
        // at least half the stroke of a capital letter, not a stray pixel.
        const int stroke = QFontMetrics(QApplication::font()).capHeight() / 2;
        for (const Line &line : lines) {
            if (look < 0 && line.highlighted)
                continue;
            EXPECT_GE(standingOut(line.image, line.area, kText), stroke)
                << line.what << (line.highlighted ? ", highlighted" : "");
        }
    }
}

}  // namespace
