/*
 * Tests the editor's catalogue through its two lists: a chosen category fills the effect list from
 * a resource, keys and clicks move the highlights, and choosing Impulse Response shows a how-to
 * box. Every test builds on EditorTest: start() opens the editor, ui() reaches its controls,
 * dialogs collects the texts of the boxes shown, and log() holds the lines the editor wrote, which
 * a test compares before and after a key. The resource helpers are checked on their own:
 * case-blind lookup, the error for a missing name, line splitting and EffectResourceName.
 * CategoryKeysTest restarts the editor for each case, so every key sequence begins with no
 * category chosen and the keyboard on the category list.
 */
#include "support/editor_fixture.h"

#include "protocol/hex_codec.h"
#include "window_context/handler_guard.h"
#include "window_context/resource_lines.h"

#include <QKeySequence>

#include <functional>
#include <utility>
#include <vector>

namespace {

using CatalogueTest = EditorTest;

// The whole text the how-to box must show, its lines joined by CR LF, compared as one string with
// each entry of dialogs.texts().
const QString kHowToLoadIR = QStringLiteral(
    "How to load an impulse response:\r\n"
    "1) Select an IR load algorithm in Impulse Response category\r\n"
    "2) Go to File and click Load IR, choose the desired WAV file\r\n"
    "3) Click UPLOAD SELECTED EFFECT button\r\n"
    "Works best with 48kHz sampling rate at a bitrate of 24 or 32 bit");

// The text of every row in list order; an empty list gives an empty QStringList, which is how the
// tests see an effect list that no category has filled.
QStringList rows(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

TEST_F(CatalogueTest, SevenCategoriesNoneSelected)
{
    start();
    EXPECT_EQ(rows(ui().lstCategory), (QStringList{"Gain", "Modulation", "Synthesis", "Filter", "Dynamic",
                                                   "Impulse Response", "Other"}));
    // -1 means no row is highlighted, the same value the arrow cases below use for "none
    // selected".
    EXPECT_EQ(selectedRow(ui().lstCategory), -1);
    EXPECT_EQ(ui().lstEffects->count(), 0);
}

TEST_F(CatalogueTest, EachCategoryClickFillsTheEffectList)
{
    start();
    // Resource names in the order of the seven category rows, so index i pairs row i with its
    // resource and with MainUnit::CategoryNames[i].
    const char *resources[] = {"gain", "modulation", "synthesis", "filter", "dynamic", "impulse_response", "other"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(resources[i]);
        // Cleared for each category, so the boxes counted belong only to this category's two
        // clicks.
        dialogs.clear();
        // Twice: the list is refilled, not doubled.
        clickRow(ui().lstCategory, i);
        clickRow(ui().lstCategory, i);
        EXPECT_EQ(rows(ui().lstEffects), LoadResourceText(QString::fromLatin1(resources[i])));
        EXPECT_EQ(app->main.CurrentCategory, MainUnit::CategoryNames[i]);
        // Only row 5, Impulse Response, brings the how-to box, once per click: its two clicks give
        // two equal texts, and every other category gives none.
        const QStringList expectedBoxes = i == 5 ? QStringList{kHowToLoadIR, kHowToLoadIR} : QStringList{};
        EXPECT_EQ(dialogs.texts(), expectedBoxes);
    }
    // After the loop the list holds the last category, Other, which the test expects to have seven
    // rows.
    EXPECT_EQ(rows(ui().lstEffects).size(), 7);
    EXPECT_FALSE(app->formFXParameters->isVisible());  // a category click selects no effect
    EXPECT_TRUE(app->main.SelectedEffectName.isEmpty());
}

TEST_F(CatalogueTest, ImpulseResponseCategoryHoldsTheFourSpliceEffects)
{
    start();
    clickRow(ui().lstCategory, 5);
    const QStringList catalogue = LoadResourceText(QStringLiteral("effect_list"));
    QStringList expected;
    // Each number indexes a line of the effect_list resource; the text after that line's first
    // colon is the effect's displayed name, and the four names must be the category's rows in this
    // order.
    for (int number : {0x27, 0x29, 0x2A, 0x2B})
        expected << catalogue.at(number).section(QLatin1Char(':'), 1);
    EXPECT_EQ(rows(ui().lstEffects), expected);
}

TEST_F(CatalogueTest, ResourceLookupIgnoresTheCaseOfAToZ)
{
    const QStringList gain = LoadResourceText(QStringLiteral("gain"));
    // Without this check the equalities below would also pass if all three lookups found nothing.
    EXPECT_FALSE(gain.isEmpty());
    EXPECT_EQ(LoadResourceText(QStringLiteral("Gain")), gain);
    EXPECT_EQ(LoadResourceText(QStringLiteral("GAIN")), gain);
}

TEST_F(CatalogueTest, MissingResourceIsAnErrorNamingIt)
{
    // An unknown name, the empty name and a name with a directory part each must throw EditorError
    // quoting the name as given; reaching ADD_FAILURE means nothing was thrown.
    for (const char *name : {"No_Such_Effect", "", "../catalogue/gain"}) {
        try {
            LoadResourceText(QString::fromLatin1(name));
            ADD_FAILURE() << name;
        } catch (const protocol::EditorError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Resource %1 not found").arg(QString::fromLatin1(name)));
        }
    }
}

TEST_F(CatalogueTest, LinesEndAtCrLfLfOrCr)
{
    // CR LF is one break, not two; a final break adds no empty last line, while two breaks in a
    // row keep an empty line between them; an empty string gives no lines at all.
    EXPECT_EQ(protocol::splitLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(protocol::splitLines(QStringLiteral("a\r\n")), QStringList{"a"});
    EXPECT_EQ(protocol::splitLines(QStringLiteral("a\n\nb")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(protocol::splitLines(QString()), QStringList());
}

TEST(EffectResourceName, Rules)
{
    // Traced through the cases: spaces and "-" become "_", "+" becomes "plus", and an upper-case
    // "X2" becomes "mult2" while a lower-case "x2" stays, so "Alpha + Beta-Gamma X2" gives
    // "Alpha_plus_Beta_Gamma_mult2".
    const struct {
        const char *display;
        const char *resource;
    } cases[] = {
        {"Chorus", "Chorus"},
        {"A+B", "AplusB"},
        {"Alpha + Beta-Gamma X2", "Alpha_plus_Beta_Gamma_mult2"},
        {"x2", "x2"},
        {"Impulse Response", "Impulse_Response"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EffectResourceName(QString::fromLatin1(c.display)), QString::fromLatin1(c.resource));
}

class ArrowKeyTest : public EditorTest {
protected:
    void SetUp() override
    {
        start();
        // A two-row list lets the cases press both arrows at both ends of the list.
        clickRow(ui().lstCategory, 4);  // Dynamic: two effects
        ASSERT_EQ(ui().lstEffects->count(), 2);
    }

    void press(Qt::Key key) { QTest::keyClick(ui().lstEffects, key); }
};

// A row the arrows select is the selected effect, as if it had been clicked.
TEST_F(ArrowKeyTest, MovesTheSelectionByExactlyOneRowAndSelectsItsEffect)
{
    // Each case starts on startRow (-1 for none) and expects its arrow's log line first; only when
    // moves is true must the index and name lines follow and the effect be chosen and shown.
    const struct {
        const char *name;
        int startRow;
        Qt::Key key;
        int endRow;
        const char *logLine;
        bool moves;
    } cases[] = {
        {"down with none selected", -1, Qt::Key_Down, 0, "arrow down pressed", true},
        {"up with none selected", -1, Qt::Key_Up, -1, "arrow up pressed", false},
        {"up on the first row", 0, Qt::Key_Up, 0, "arrow up pressed", false},
        {"down on the first row", 0, Qt::Key_Down, 1, "arrow down pressed", true},
        {"down on the last row", 1, Qt::Key_Down, 1, "arrow down pressed", false},
        {"up on the last row", 1, Qt::Key_Up, 0, "arrow up pressed", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the selection and then the current row gives the "none selected" start.
        ui().lstEffects->clearSelection();
        ui().lstEffects->setCurrentRow(-1);
        if (c.startRow >= 0)
            ui().lstEffects->setCurrentRow(c.startRow);  // from code: no effect chosen
        // Reset so that a key that chooses nothing can be told apart from one that chooses the
        // same effect again.
        app->main.SelectedEffectName.clear();
        app->formFXParameters->close();
        // Only the lines written after this point belong to this key.
        const int before = log().size();
        press(c.key);
        EXPECT_EQ(selectedRow(ui().lstEffects), c.endRow);
        const QStringList lines = log().mid(before);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), QString::fromLatin1(c.logLine));
        // A key that cannot move the highlight still logs its arrow, but that line must be all it
        // writes, and no effect is chosen.
        if (!c.moves) {
            EXPECT_EQ(lines.size(), 1);
            EXPECT_TRUE(app->main.SelectedEffectName.isEmpty());
            EXPECT_FALSE(app->formFXParameters->isVisible());
            continue;
        }
        const QString effect = ui().lstEffects->item(c.endRow)->text();
        // For "down on the first row" the two lines are "efx index :1" and "selected effect name:
        // " followed by the second row's text.
        EXPECT_EQ(lines.mid(1, 2), (QStringList{QStringLiteral("efx index :%1").arg(c.endRow),
                                                QStringLiteral("selected effect name: ") + effect}));
        EXPECT_EQ(app->main.SelectedEffectName, effect);
        EXPECT_TRUE(app->formFXParameters->isVisible());
        EXPECT_EQ(app->formFXParameters->windowTitle(), effect);
    }
}

TEST_F(ArrowKeyTest, OtherKeysAndEmptyListsChangeNothing)
{
    ui().lstEffects->setCurrentRow(0);
    const int before = log().size();
    // Left writes no line at all, unlike Up and Down, which log even where they cannot move.
    press(Qt::Key_Left);
    EXPECT_EQ(log().size(), before);

    // On an emptied list both arrows still log their line, and nothing becomes highlighted.
    ui().lstEffects->clear();
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_EQ(selectedRow(ui().lstEffects), -1);
    EXPECT_EQ(log().mid(before), (QStringList{"arrow down pressed", "arrow up pressed"}));
}

// The row the list highlights is the effect the parameter window shows and
// Upload sends, whichever key of the list moved the highlight there.
TEST_F(CatalogueTest, TheHighlightedRowIsTheEffectShownAndUploaded)
{
    start();
    connectPedal();
    // Starts on Octaver; the presses then run in order, End reaching the last row, Home the first,
    // and a letter the row it begins.
    selectEffect(2, QStringLiteral("Octaver"));  // Synthesis
    const struct {
        const char *what;
        Qt::Key key;
        const char *effect;
    } presses[] = {
        {"down", Qt::Key_Down, "Pitch Shifter"},
        {"down again", Qt::Key_Down, "Harmonizer"},
        {"end", Qt::Key_End, "Sound Freeze"},
        {"home", Qt::Key_Home, "Octaver"},
        {"a letter", Qt::Key_G, "Guitar Synth"},
        {"up", Qt::Key_Up, "Harmonizer"},
    };
    for (const auto &p : presses) {
        SCOPED_TRACE(p.what);
        QTest::keyClick(ui().lstEffects, p.key);
        const QString effect = QString::fromLatin1(p.effect);
        ASSERT_EQ(ui().lstEffects->currentItem()->text(), effect);
        EXPECT_EQ(app->main.SelectedEffectName, effect);
        EXPECT_EQ(app->formFXParameters->windowTitle(), effect);
    }
    // The last press left Harmonizer, so the single upload must be the first line of its resource
    // decoded by HexToText.
    ui().btnUpload->click();
    EXPECT_EQ(pedal.uploadCount(), 1);
    EXPECT_EQ(pedal.lastUpload(), protocol::HexToText(LoadResourceText(QStringLiteral("harmonizer")).at(0)));
}

// A keyboard user on the category list: Tab reaches it from a fresh start,
// and every key goes to what has the keyboard.
class CategoryKeysTest : public EditorTest {
protected:
    void SetUp() override { startAndTabToCategories(); }

    void startAndTabToCategories()
    {
        // Stopping first gives a fresh editor with no category chosen, and clearing dialogs makes
        // each case count only its own boxes.
        stop();
        dialogs.clear();
        start();
        // Key clicks follow the focus, which needs the main window to be the active one.
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
        tabTo(ui().lstCategory, Qt::Key_Tab);
    }

    // Presses Tab (or Shift+Tab) until the control has the keyboard, at least
    // once: the window opens with the keyboard on the category list, so Tab
    // goes round the window back to it.
    void tabTo(QWidget *control, Qt::Key tab)
    {
        // The bound is the window's widget count plus one, so a focus chain that never reaches the
        // control ends the loop and fails the assertion instead of running forever.
        const int stops = main().findChildren<QWidget *>().size() + 1;
        // i == 0 forces one press even when the control already has the keyboard, so Tab really
        // goes round the window.
        for (int i = 0; i < stops && (i == 0 || !control->hasFocus()); ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main(), tab);
        ASSERT_TRUE(control->hasFocus()) << "Tab never reached it";
    }

    void press(Qt::Key key)
    {
        // Fails if an earlier key moved the keyboard away, since a key sent elsewhere would test
        // nothing.
        ASSERT_EQ(QApplication::focusWidget(), ui().lstCategory);
        QTest::keyClick(QApplication::focusWidget(), key);
    }

    // The effect list shows the highlighted category, as its click leaves it,
    // and the keyboard stays on the category list.
    void expectListed(const QString &category)
    {
        const QList<QListWidgetItem *> highlighted = ui().lstCategory->selectedItems();
        // Exactly one row highlighted: the list must not keep two selections after a key.
        ASSERT_EQ(highlighted.size(), 1);
        EXPECT_EQ(highlighted.first()->text(), category);
        EXPECT_EQ(app->main.CurrentCategory, category);
        EXPECT_EQ(rows(ui().lstEffects), LoadResourceText(EffectResourceName(category)));
        EXPECT_EQ(QApplication::focusWidget(), ui().lstCategory);
    }
};

TEST_F(CategoryKeysTest, EveryKeyThatMovesTheHighlightListsItsCategory)
{
    struct Step {
        Qt::Key key;
        const char *listed;
    };
    const struct {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"Return on the row Tab made current", {{Qt::Key_Return, "Gain"}}},
        {"Space on the row Tab made current", {{Qt::Key_Space, "Gain"}}},
        {"Down three times, then Return and Space",
         {{Qt::Key_Down, "Modulation"},
          {Qt::Key_Down, "Synthesis"},
          {Qt::Key_Down, "Filter"},
          {Qt::Key_Return, "Filter"},
          {Qt::Key_Space, "Filter"}}},
        {"End, then Up and Home", {{Qt::Key_End, "Other"}, {Qt::Key_Up, "Impulse Response"}, {Qt::Key_Home, "Gain"}}},
        {"Page Down, then Page Up", {{Qt::Key_PageDown, "Other"}, {Qt::Key_PageUp, "Gain"}}},
        {"a letter", {{Qt::Key_D, "Dynamic"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts, so its first key meets the row Tab made current, Gain, with no
        // category listed yet.
        startAndTabToCategories();
        EXPECT_TRUE(app->main.CurrentCategory.isEmpty());
        EXPECT_EQ(ui().lstEffects->count(), 0);
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.listed);
            press(step.key);
            expectListed(QString::fromLatin1(step.listed));
        }
    }
}

// The arrows move on from a category the mouse chose.
TEST_F(CategoryKeysTest, ArrowsGoOnFromAClickedCategory)
{
    clickRow(ui().lstCategory, 4);
    expectListed(QStringLiteral("Dynamic"));
    for (const auto &[key, listed] : {std::pair{Qt::Key_Down, "Impulse Response"}, std::pair{Qt::Key_Down, "Other"},
                                      std::pair{Qt::Key_Up, "Impulse Response"}, std::pair{Qt::Key_Up, "Dynamic"}}) {
        SCOPED_TRACE(listed);
        press(key);
        expectListed(QString::fromLatin1(listed));
    }
}

// Impulse Response's how-to box comes once each time the user chooses the
// category: a click, Return, Enter or Space. A highlight that passes over it
// or stops there, by whatever key, only lists its effects.
TEST_F(CategoryKeysTest, TheHowToBoxComesWhenImpulseResponseIsChosen)
{
    // Repeated presses with a single release at the end, as a held key that repeats.
    const auto hold = [this](Qt::Key key, int repeats) {
        for (int i = 0; i < repeats; ++i)
            QTest::keyPress(ui().lstCategory, key);
        QTest::keyRelease(ui().lstCategory, key);
    };
    const auto arrowToIR = [this] {
        // Five Downs from Gain, row 0, stop on Impulse Response, row 5; six Downs reach Other.
        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Down);
    };
    const struct {
        const char *name;
        std::function<void()> keys;
        const char *listed;
        int boxes;
    } cases[] = {
        {"Down held through the list", [&] { hold(Qt::Key_Down, 6); }, "Other", 0},
        {"Down held, then Up held back", [&] { hold(Qt::Key_Down, 6); hold(Qt::Key_Up, 6); }, "Gain", 0},
        {"the arrows stopping there", arrowToIR, "Impulse Response", 0},
        {"End, then Up", [&] { press(Qt::Key_End); press(Qt::Key_Up); }, "Impulse Response", 0},
        {"Page Down, then Up", [&] { press(Qt::Key_PageDown); press(Qt::Key_Up); }, "Impulse Response", 0},
        {"its letter", [&] { press(Qt::Key_I); }, "Impulse Response", 0},
        {"Return", [&] { arrowToIR(); press(Qt::Key_Return); }, "Impulse Response", 1},
        {"Enter", [&] { arrowToIR(); press(Qt::Key_Enter); }, "Impulse Response", 1},
        {"Space", [&] { arrowToIR(); press(Qt::Key_Space); }, "Impulse Response", 1},
        {"Return, then Down", [&] { arrowToIR(); press(Qt::Key_Return); press(Qt::Key_Down); }, "Other", 1},
        {"Space twice", [&] { arrowToIR(); press(Qt::Key_Space); press(Qt::Key_Space); }, "Impulse Response", 2},
        {"a click", [&] { clickRow(ui().lstCategory, 5); }, "Impulse Response", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startAndTabToCategories();
        c.keys();
        expectListed(QString::fromLatin1(c.listed));
        // QStringList(n, text) holds n copies, so 0 demands no box and 2 demands two.
        EXPECT_EQ(dialogs.texts(), QStringList(c.boxes, kHowToLoadIR));
    }
}

// Keys the lists do not use go on to the window; the keys they use stay
// with them.
TEST_F(CategoryKeysTest, KeysTheListsLeaveGoOnToTheWindow)
{
    // Records each key press that reaches the main window and returns false, so the key still goes
    // on to the window.
    struct KeysSeen : QObject {
        std::vector<int> keys;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress)
                keys.push_back(static_cast<QKeyEvent *>(event)->key());
            return false;
        }
    } window;
    main().installEventFilter(&window);
    const struct {
        QListWidget *list;
        Qt::Key key;
        bool onToTheWindow;
    } cases[] = {
        {ui().lstCategory, Qt::Key_Escape, true}, {ui().lstCategory, Qt::Key_F5, true},
        {ui().lstCategory, Qt::Key_Down, false},  {ui().lstCategory, Qt::Key_Return, false},
        {ui().lstCategory, Qt::Key_Tab, false},   {ui().lstEffects, Qt::Key_Escape, true},
        {ui().lstEffects, Qt::Key_F5, true},      {ui().lstEffects, Qt::Key_Down, false},
        {ui().lstEffects, Qt::Key_Tab, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + " on " + c.list->objectName().toStdString());
        c.list->setFocus(Qt::OtherFocusReason);
        window.keys.clear();
        QTest::keyClick(c.list, c.key);
        // Escape and F5 must reach the window once; keys the lists use must not reach it at all.
        EXPECT_EQ(window.keys, c.onToTheWindow ? std::vector<int>{c.key} : std::vector<int>{});
        // Tab moves the keyboard from one list to the other.
        if (c.key == Qt::Key_Tab) {
            EXPECT_FALSE(c.list->hasFocus());
        }
    }
}

// A keyboard-only user reaches an effect; keys that move no highlight on
// the category list run no click, so the effect chosen stays listed.
TEST_F(CategoryKeysTest, KeysReachAnEffectAndOnlyAMoveOrAChoiceRefillsTheList)
{
    // Three Downs from Gain reach Filter, row 3.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Down);
    expectListed(QStringLiteral("Filter"));
    tabTo(ui().lstEffects, Qt::Key_Tab);
    // With no effect highlighted, Down moves to row 0 and chooses that effect, as in the arrow
    // cases.
    QTest::keyClick(ui().lstEffects, Qt::Key_Down);
    ASSERT_NE(ui().lstEffects->item(0), nullptr);
    const QString effect = ui().lstEffects->item(0)->text();
    ASSERT_EQ(app->main.SelectedEffectName, effect);
    EXPECT_TRUE(app->formFXParameters->isVisible());

    tabTo(ui().lstCategory, Qt::Key_Backtab);
    // Left, Right and Shift move no category highlight, so the effect list keeps row 0 and is not
    // refilled.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Shift}) {
        press(key);
        EXPECT_EQ(selectedRow(ui().lstEffects), 0);
        expectListed(QStringLiteral("Filter"));
    }
    // Return chooses Filter again: the list is refilled and loses its highlight, but the effect
    // chosen before stays chosen.
    press(Qt::Key_Return);
    expectListed(QStringLiteral("Filter"));
    EXPECT_EQ(selectedRow(ui().lstEffects), -1);  // refilled
    EXPECT_EQ(app->main.SelectedEffectName, effect);  // a category click chooses no effect
}

}  // namespace
