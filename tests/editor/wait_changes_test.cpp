#include "fx_parameters/parameter_window_fixture.h"

#include "protocol/parameter_values.h"
#include "support/during_wait.h"
#include "support/wait_texts.h"
#include "window_context/documents_folder.h"

#include <QFile>

#include <array>
#include <cctype>
#include <functional>
#include <tuple>

// Something changes while a command waits for the pedal: the user disconnects,
// closes the parameter window, clicks another effect, moves a pot, or loads a
// configuration. When the wait ends, the command enables only what the
// present state allows, applies nothing to a window that is gone, and the
// user's own change stands on screen and on the pedal.
namespace {

using Kind = ScriptedDialogs::Kind;

const QString kEffect = QStringLiteral("Arpeggiator");
const QString kOther = QStringLiteral("Octaver");
constexpr int kPedalsPot0 = 300;   // what the pedal holds for pot 0 when the command starts
constexpr int kFilesPot0 = 500;    // what the saved configuration holds for it
constexpr int kUsersPot0 = 1023;   // where the user's End key puts it during the wait
const QString kWriteFailed = QStringLiteral("FT_Write - General IO error...");
using namespace wait_texts;

// What happens during the wait.
enum Change { Disconnect, WindowClosed, OtherEffect, PotMoved, LoadConfiguration, kChanges };
const char *const kChangeNames[kChanges] = {"Disconnect", "WindowClosed", "OtherEffect", "PotMoved",
                                            "LoadConfiguration"};

// The main window's pedal commands and the parameter window's controls, as
// "UORASC": Upload, Open FX, Request, Assign, Store, controls; "-" where disabled.
struct Cell {
    Cell(const char *enabled, bool userSends = false, QStringList boxes = {}, int potShown = -1)
        : enabled(enabled), userSends(userSends), boxes(std::move(boxes)), potShown(potShown)
    {
    }
    static Cell notApplicable()
    {
        Cell cell("");
        cell.applies = false;
        return cell;
    }

    bool applies = true;
    const char *enabled;
    bool userSends;     // the user's pot value goes out, once, after the change
    QStringList boxes;  // shown after the change, in order
    int potShown;       // pot 0 on screen afterwards; -1: not looked at
};
const Cell na = Cell::notApplicable();

class WaitChangeTest : public PedalRoundTripTest, public testing::WithParamInterface<std::tuple<int, int>> {
public:
    QString enabledNow()
    {
        const bool controls = window().isVisible() && window().PotTrackBars[0] && window().PotTrackBars[0]->isEnabled();
        const std::array<std::pair<char, bool>, 6> marks{{{'U', ui().btnUpload->isEnabled()},
                                                          {'O', ui().btnOpenEffect->isEnabled()},
                                                          {'R', ui().btnRequest->isEnabled()},
                                                          {'A', ui().btnAssign->isEnabled()},
                                                          {'S', ui().btnStoreSettingsOnPedal->isEnabled()},
                                                          {'C', controls}}};
        QString text;
        for (const auto &[mark, on] : marks)
            text += on ? QChar::fromLatin1(mark) : QLatin1Char('-');
        return text;
    }

    // Arpeggiator runs on the pedal, its window is open and live after a
    // Request, and a configuration of it is saved with pot 0 at kFilesPot0.
    void runEffect()
    {
        runOnPedal(Synthesis, kEffect);
        setPot0OnThePedal(kFilesPot0);
        ui().btnRequest->click();
        main().menuSaveConfiguration->trigger();
        ASSERT_EQ(dialogs.texts(), QStringList{kSaved});
        setPot0OnThePedal(kPedalsPot0);
        ui().btnRequest->click();
        ASSERT_EQ(window().PotTrackBars[0]->value(), kPedalsPot0);
        ASSERT_EQ(enabledNow(), QStringLiteral("UORASC"));
        dialogs.clear();
        pedal.clearWritten();
    }

    void setPot0OnThePedal(int value)
    {
        pedal.effect().handle(protocol::params::SetParameterMessage(app->fx.ParamAddresses[0], value).bytes);
    }

    // The change, made as a user makes it; the bytes written so far are noted.
    void make(Change change)
    {
        writtenBeforeChange = pedal.written().size();
        boxesBeforeChange = int(dialogs.boxes.size());
        switch (change) {
        case Disconnect:
            main().menuDisconnect->trigger();
            break;
        case WindowClosed:
            window().close();
            break;
        case OtherEffect:
            clickRow(ui().lstCategory, Synthesis);
            clickRow(ui().lstEffects, ui().lstEffects->row(ui().lstEffects->findItems(kOther, Qt::MatchExactly).at(0)));
            break;
        case PotMoved:
            QTest::keyClick(window().PotTrackBars[0], Qt::Key_End);
            break;
        case LoadConfiguration:
            main().menuLoadConfiguration->trigger();
            break;
        case kChanges:
            break;
        }
    }

    // The command's wait is the answer to its message...
    void duringTheAnswer(Change change)
    {
        during_wait::shapeNth(pedal, 1, during_wait::midWait(&main(), [this, change] { make(change); }));
    }
    // ...or, for the commands that wait for no answer, the failure box of their write.
    void duringTheWriteFailure(Change change)
    {
        pedal.failCall(sim::Call::write, usb::status::ioError);
        dialogs.shownForMs = [](const QString &text) { return text == kWriteFailed ? 50 : 0; };
        dialogs.whileShown = [this, change](const QString &text) {
            if (text == kWriteFailed)
                QTimer::singleShot(0, &main(), [this, change] { make(change); });
        };
    }

    qsizetype writtenBeforeChange = -1;
    int boxesBeforeChange = 0;
};

struct Row {
    const char *name;
    std::function<void(WaitChangeTest &, Change)> run;
    std::array<Cell, kChanges> cells;
};

std::vector<Row> rows()
{
    const Cell quietAll{"------"};
    const Cell pot{"UORASC", true, {}, kUsersPot0};
    const Cell rests{"UORASC", false, {}, kPedalsPot0};
    const auto answered = [](WaitChangeTest &t, Change change, const std::function<void()> &start) {
        t.runEffect();
        t.duringTheAnswer(change);
        start();
    };
    const auto failedWrite = [](WaitChangeTest &t, Change change, const std::function<void()> &start) {
        t.runEffect();
        t.duringTheWriteFailure(change);
        start();
    };
    return {
        {"Upload",
         [answered](WaitChangeTest &t, Change change) {
             answered(t, change, [&t] { t.clickInMain(t.ui().btnUpload); });
         },
         {Cell{"------", false, {kUploadUnknown}}, Cell{"UO--S-"}, Cell{"UO----"}, pot, rests}},
        // Open FX shows the pedal's effect afresh, whatever was chosen meanwhile.
        {"OpenFX",
         [answered](WaitChangeTest &t, Change change) {
             answered(t, change, [&t] { t.clickInMain(t.ui().btnOpenEffect); });
         },
         {quietAll, Cell{"UOR-S-"}, Cell{"UOR---"}, Cell{"UOR-S-", true, {}, 0},
          Cell{"UOR-S-"}}},
        {"Request",
         [answered](WaitChangeTest &t, Change change) {
             answered(t, change, [&t] { t.clickInMain(t.ui().btnRequest); });
         },
         {quietAll, Cell{"UO--S-", false, {kWindowClosedDuringRead}}, Cell{"UO----", false, {kOtherEffectDuringRead}}, pot,
          rests}},
        // Its own menu items rest while it reads, Load Configuration among them.
        {"SaveConfiguration",
         [answered](WaitChangeTest &t, Change change) {
             answered(t, change, [&t] { t.main().menuSaveConfiguration->trigger(); });
         },
         {Cell{"------", false, {kNotSaved + kReadCutOff}}, Cell{"UO--S-", false, {kNotSaved + kWindowClosedDuringRead}},
          Cell{"UO----", false, {kNotSaved + kOtherEffectDuringRead}}, Cell{"UORASC", true, {kSaved}, kUsersPot0},
          Cell{"UORASC", false, {kSaved}, kPedalsPot0}}},
        // Assign and Store wait for no answer: their pauses run no events, but
        // a failure box of their write does.
        {"Assign",
         [failedWrite](WaitChangeTest &t, Change change) {
             failedWrite(t, change, [&t] { t.clickInMain(t.ui().btnAssign); });
         },
         {quietAll, Cell{"UO--S-"}, Cell{"UO----"}, pot, rests}},
        {"Store",
         [failedWrite](WaitChangeTest &t, Change change) {
             failedWrite(t, change, [&t] { t.clickInMain(t.ui().btnStoreSettingsOnPedal); });
         },
         {quietAll, Cell{"UO--S-"}, Cell{"UO----"}, pot, rests}},
        // In Upgrade Mode the greeting waits for the bootloader: only the
        // link can change under it.
        {"ConnectGreeting",
         [](WaitChangeTest &t, Change change) {
             t.main().menuDisconnect->trigger();
             t.pedal.setBootloaderMode(true);
             t.main().menuFirmwareUpgradeMode->trigger();
             t.dialogs.clear();
             t.pedal.clearWritten();
             t.duringTheAnswer(change);
             t.main().menuConnect->trigger();
             EXPECT_FALSE(t.main().menuStartFirmwareUpgrade->isEnabled());
             EXPECT_TRUE(t.main().menuConnect->isEnabled());
         },
         {Cell{"------"}, na, na, na, na}},
    };
}

TEST_P(WaitChangeTest, EnablesOnlyWhatStillHoldsAndTheUsersChangeWins)
{
    const auto [r, c] = GetParam();
    const Row row = rows().at(std::size_t(r));
    const Change change = Change(c);
    const Cell &cell = row.cells[std::size_t(c)];

    row.run(*this, change);

    ASSERT_GE(writtenBeforeChange, 0) << "the change never came during the wait";
    EXPECT_FALSE(app->exchange.busy());
    EXPECT_EQ(enabledNow(), QString::fromLatin1(cell.enabled));
    QStringList after;
    for (std::size_t i = std::size_t(boxesBeforeChange); i < dialogs.boxes.size(); ++i)
        after << dialogs.boxes[i].text;
    after.removeAll(kWriteFailed);
    EXPECT_EQ(after, cell.boxes);

    // What reached the wire after the change: the user's own pot value, once,
    // and never an answer's older value put back.
    const QByteArray userSent =
        cell.userSends ? setParameter(address(kEffect, 0), kUsersPot0) : QByteArray();
    EXPECT_EQ(pedal.written().mid(writtenBeforeChange).toHex(' ').toStdString(), userSent.toHex(' ').toStdString());
    if (cell.potShown >= 0 && window().PotTrackBars[0]) {
        EXPECT_EQ(window().PotTrackBars[0]->value(), cell.potShown);
    }
    if (cell.userSends) {
        EXPECT_EQ(pedalValue(kEffect, 0), std::uint32_t(kUsersPot0));
    }

    // A saved file holds what the pedal holds now.
    if (cell.boxes.contains(kSaved)) {
        QFile file(QDir(documents::path(documents::KalvenFolder, documents::PedalFolder)).filePath(kEffect + ".txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readLine().trimmed().toInt(), int(pedalValue(kEffect, 0)));
    }
}

std::string identifier(const char *text)
{
    std::string id;
    for (const char *p = text; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)))
            id += *p;
    }
    return id;
}

// The cells where the change can happen during the command's wait.
std::vector<std::tuple<int, int>> cells()
{
    std::vector<std::tuple<int, int>> all;
    const std::vector<Row> table = rows();
    for (int r = 0; r < int(table.size()); ++r) {
        for (int c = 0; c < kChanges; ++c) {
            if (table[std::size_t(r)].cells[std::size_t(c)].applies)
                all.emplace_back(r, c);
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Commands, WaitChangeTest, testing::ValuesIn(cells()),
                         [](const testing::TestParamInfo<WaitChangeTest::ParamType> &info) {
                             return identifier(rows().at(std::size_t(std::get<0>(info.param))).name) + "_" +
                                    kChangeNames[std::get<1>(info.param)];
                         });

}  // namespace
