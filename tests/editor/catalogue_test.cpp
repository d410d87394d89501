#include "support/editor_fixture.h"

#include "protocol/hex_codec.h"
#include "window_context/handler_guard.h"
#include "window_context/resource_lines.h"

namespace {

using CatalogueTest = EditorTest;

const QString kHowToLoadIR = QStringLiteral(
    "How to load an impulse response:\r\n"
    "1) Select an IR load algorithm in Impulse Response category\r\n"
    "2) Go to File and click Load IR, choose the desired WAV file\r\n"
    "3) Click UPLOAD SELECTED EFFECT button\r\n"
    "Works best with 48kHz sampling rate at a bitrate of 24 or 32 bit");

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
    EXPECT_EQ(selectedRow(ui().lstCategory), -1);
    EXPECT_EQ(ui().lstEffects->count(), 0);
}

TEST_F(CatalogueTest, EachCategoryClickFillsTheEffectList)
{
    start();
    const char *resources[] = {"gain", "modulation", "synthesis", "filter", "dynamic", "impulse_response", "other"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(resources[i]);
        dialogs.clear();
        // Twice: the list is refilled, not doubled.
        clickRow(ui().lstCategory, i);
        clickRow(ui().lstCategory, i);
        EXPECT_EQ(rows(ui().lstEffects), LoadResourceText(QString::fromLatin1(resources[i])));
        EXPECT_EQ(app->main.CurrentCategory, MainUnit::CategoryNames[i]);
        const QStringList expectedBoxes = i == 5 ? QStringList{kHowToLoadIR, kHowToLoadIR} : QStringList{};
        EXPECT_EQ(dialogs.texts(), expectedBoxes);
    }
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
    for (int number : {0x27, 0x29, 0x2A, 0x2B})
        expected << catalogue.at(number).section(QLatin1Char(':'), 1);
    EXPECT_EQ(rows(ui().lstEffects), expected);
}

TEST_F(CatalogueTest, ResourceLookupIgnoresTheCaseOfAToZ)
{
    const QStringList gain = LoadResourceText(QStringLiteral("gain"));
    EXPECT_FALSE(gain.isEmpty());
    EXPECT_EQ(LoadResourceText(QStringLiteral("Gain")), gain);
    EXPECT_EQ(LoadResourceText(QStringLiteral("GAIN")), gain);
}

TEST_F(CatalogueTest, MissingResourceIsAnErrorNamingIt)
{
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
    EXPECT_EQ(protocol::splitLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(protocol::splitLines(QStringLiteral("a\r\n")), QStringList{"a"});
    EXPECT_EQ(protocol::splitLines(QStringLiteral("a\n\nb")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(protocol::splitLines(QString()), QStringList());
}

TEST(EffectResourceName, Rules)
{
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
        clickRow(ui().lstCategory, 4);  // Dynamic: two effects
        ASSERT_EQ(ui().lstEffects->count(), 2);
    }

    void press(Qt::Key key) { QTest::keyClick(ui().lstEffects, key); }
};

// A row the arrows select is the selected effect, as if it had been clicked.
TEST_F(ArrowKeyTest, MovesTheSelectionByExactlyOneRowAndSelectsItsEffect)
{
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
        ui().lstEffects->clearSelection();
        ui().lstEffects->setCurrentRow(-1);
        if (c.startRow >= 0)
            ui().lstEffects->setCurrentRow(c.startRow);  // from code: no effect chosen
        app->main.SelectedEffectName.clear();
        app->formFXParameters->close();
        const int before = log().size();
        press(c.key);
        EXPECT_EQ(selectedRow(ui().lstEffects), c.endRow);
        const QStringList lines = log().mid(before);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), QString::fromLatin1(c.logLine));
        if (!c.moves) {
            EXPECT_EQ(lines.size(), 1);
            EXPECT_TRUE(app->main.SelectedEffectName.isEmpty());
            EXPECT_FALSE(app->formFXParameters->isVisible());
            continue;
        }
        const QString effect = ui().lstEffects->item(c.endRow)->text();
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
    press(Qt::Key_Left);
    EXPECT_EQ(log().size(), before);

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
    ui().btnUpload->click();
    EXPECT_EQ(pedal.uploadCount(), 1);
    EXPECT_EQ(pedal.lastUpload(), protocol::HexToText(LoadResourceText(QStringLiteral("harmonizer")).at(0)));
}

}  // namespace
