#include "fx_parameters/parameter_window_fixture.h"

#include "protocol/assignments.h"
#include "protocol/limits.h"
#include "protocol/parameter_values.h"
#include "support/during_wait.h"
#include "support/wait_texts.h"
#include "window_context/documents_folder.h"

#include <QFile>

#include <array>
#include <cctype>
#include <functional>
#include <tuple>

// Something changes while a command waits for the pedal: the user disconnects
// (and perhaps connects again), closes the parameter window, clicks another
// effect or the same one again, moves a pot, sets other controls, or loads a
// configuration. When the wait ends, the command enables only what the
// present state allows, applies nothing to a window that is gone, the user's
// own change stands on screen and on the pedal, and an answer to the wait
// that was cut off is never read as a later command's.
namespace {

using Kind = ScriptedDialogs::Kind;

const QString kEffect = QStringLiteral("Arpeggiator");
const QString kOther = QStringLiteral("Octaver");
constexpr int kPedalsPot0 = 300;   // what the pedal holds for pot 0 when the command starts
constexpr int kFilesPot0 = 500;    // what the saved configuration holds for it
constexpr int kUsersPot0 = 1023;   // where the user's End key puts it during the wait
const QString kWriteFailed = QStringLiteral("FT_Write - General IO error...");
using namespace wait_texts;

// What happens during the wait. The two reconnections differ in when the
// pedal's answer to the cut-off wait comes: held by the chip while the link
// was closed, or late, after the Connect.
enum Change {
    Disconnect,
    WindowClosed,
    OtherEffect,
    SameEffectAgain,
    PotMoved,
    ControlsSet,
    LoadConfiguration,
    ReconnectAnswerHeld,
    ReconnectAnswerLate,
    kChanges
};
const char *const kChangeNames[kChanges] = {"Disconnect",  "WindowClosed",      "OtherEffect",
                                            "SameEffectAgain", "PotMoved",      "ControlsSet",
                                            "LoadConfiguration", "ReconnectAnswerHeld", "ReconnectAnswerLate"};
bool reconnects(Change change)
{
    return change == ReconnectAnswerHeld || change == ReconnectAnswerLate;
}

// The main window's pedal commands and the parameter window's controls, as
// "UORASC": Upload, Open FX, Request, Assign, Store, controls; "-" where disabled.
struct Cell {
    Cell(const char *enabled, bool userSends = false, QStringList boxes = {}, int potShown = -1,
         bool controlsKept = false)
        : enabled(enabled), userSends(userSends), boxes(std::move(boxes)), potShown(potShown),
          controlsKept(controlsKept)
    {
    }
    static Cell notApplicable()
    {
        Cell cell("");
        cell.applies = false;
        return cell;
    }

    // The bytes that go out after the change when the user's change sends nothing.
    Cell wire(const char *hex) const
    {
        Cell cell = *this;
        cell.wireHex = hex;
        return cell;
    }

    bool applies = true;
    const char *enabled;
    const char *wireHex = "";
    bool userSends;     // what the user's change sends goes out, once, after it
    QStringList boxes;  // shown after the change, in order
    int potShown;       // pot 0 on screen afterwards; -1: not looked at
    bool controlsKept;  // the switch, assignment, Reverse box and cleared limits stay as the user set them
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

    // Arpeggiator runs on the pedal with pot 0 assigned, its window is open
    // and live after a Request, and a configuration of it is saved with pot 0
    // at kFilesPot0.
    void runEffect()
    {
        runOnPedal(Synthesis, kEffect);
        protocol::AssignTableType table{};
        table[0][0] = 1;  // pot 0 to "I": its limits can be cleared
        pedal.effect().handle(QByteArray(1, '\x04') +
                              protocol::BuildAssignmentBlock(table, {}, int(app->fx.ControlCount), nullptr));
        setPot0OnThePedal(kFilesPot0);
        ui().btnRequest->click();
        main().menuSaveConfiguration->trigger();
        ASSERT_EQ(dialogs.texts(), QStringList{kSaved});
        setPot0OnThePedal(kPedalsPot0);
        ui().btnRequest->click();
        ASSERT_EQ(window().PotTrackBars[0]->value(), kPedalsPot0);
        ASSERT_EQ(enabledNow(), QStringLiteral("UORASC"));
        ASSERT_TRUE(window().ClearButtons[0]->isEnabled());
        dialogs.clear();
        pedal.clearWritten();
    }

    void setPot0OnThePedal(int value) { setOnThePedal(0, value); }
    void setOnThePedal(int k, int value)
    {
        pedal.effect().handle(protocol::params::SetParameterMessage(app->fx.ParamAddresses[std::size_t(k)], value).bytes);
    }

    // The change, made as a user makes it; the bytes written so far are noted.
    void make(Change change)
    {
        writtenBeforeChange = pedal.written().size();
        boxesBeforeChange = int(dialogs.boxes.size());
        purgesBeforeChange = pedal.purgeCount(usb::purgeRx) + pedal.purgeCount(usb::purgeTx);
        switch (change) {
        case Disconnect:
            main().menuDisconnect->trigger();
            break;
        case WindowClosed:
            window().close();
            break;
        case OtherEffect:
        case SameEffectAgain:
            clickRow(ui().lstCategory, Synthesis);
            clickRow(ui().lstEffects, ui().lstEffects->row(ui().lstEffects->findItems(
                                          change == OtherEffect ? kOther : kEffect, Qt::MatchExactly)
                                                              .at(0)));
            break;
        case PotMoved:
            QTest::keyClick(window().PotTrackBars[0], Qt::Key_End);
            break;
        case ControlsSet:
            clickThroughWindow(window().SwitchControls[kSwitch]);
            QTest::keyClick(window().AssignBoxes[1], Qt::Key_Home);
            clickThroughWindow(window().ReverseCheckBoxes[1]);
            clickThroughWindow(window().ClearButtons[0]);
            usersSwitch = window().SwitchControls[kSwitch]->isChecked();
            break;
        case LoadConfiguration:
            main().menuLoadConfiguration->trigger();
            break;
        case ReconnectAnswerHeld:
        case ReconnectAnswerLate:
            main().menuDisconnect->trigger();
            main().menuConnect->trigger();
            break;
        case kChanges:
            break;
        }
    }

    // The command's wait is the answer to its message...
    void duringTheAnswer(Change change)
    {
        // Held by the chip, the answer was in before the link closed.
        pedal.setKeepsReceivedWhileClosed(change == ReconnectAnswerHeld);
        during_wait::shapeNth(pedal, 1, [this, change](const QByteArray &answer) {
            QTimer::singleShot(0, &main(), [this, change] { make(change); });
            return sim::Reply::whole(answer, change == ReconnectAnswerHeld ? 0 : during_wait::kLatePolls);
        });
    }
    // ...or, for the commands that wait for no answer, the failure box of
    // their write: the `skip`-th write after this one.
    void duringTheWriteFailure(Change change, int skip = 0)
    {
        pedal.failCall(sim::Call::write, usb::status::ioError, skip);
        dialogs.shownForMs = [](const QString &text) { return text == kWriteFailed ? 50 : 0; };
        dialogs.whileShown = [this, change](const QString &text) {
            if (text == kWriteFailed)
                QTimer::singleShot(0, &main(), [this, change] { make(change); });
        };
    }

    // The pedal's next answer differs from the window in a control whose
    // setting echoes: pot 0, or in live mode, where only selectors echo, the selector.
    void letTheAnswerDiffer(bool live)
    {
        if (!live) {
            setPot0OnThePedal(kFilesPot0);
            return;
        }
        main().menuLiveEnable->trigger();
        const int last = window().MultiSwitchBoxes[kSelector]->count() - 1;
        ASSERT_NE(window().MultiSwitchBoxes[kSelector]->currentIndex(), last);
        setOnThePedal(kSelector, protocol::params::kMaxValue);
    }

    // What the user's change sends, in the order the held sends go out.
    QByteArray userSent(Change change)
    {
        if (change == PotMoved)
            return setParameter(address(kEffect, 0), kUsersPot0);
        if (change != ControlsSet)
            return {};
        return protocol::MinMaxMessage(protocol::MinKind, 0, 0) +
               protocol::MinMaxMessage(protocol::MaxKind, 0, std::uint32_t(protocol::params::kMaxValue)) +
               setParameter(address(kEffect, kSwitch), protocol::params::SwitchValue(usersSwitch));
    }

    // After a reconnection, what the next command reads is its own answer:
    // Open FX opens the effect the pedal runs and says nothing else.
    void expectOpenFxReadsItsOwnAnswer()
    {
        dialogs.clear();
        pedal.clearWritten();
        clickInMain(ui().btnOpenEffect);
        EXPECT_EQ(dialogs.texts(), QStringList());
        EXPECT_EQ(window().windowTitle(), kEffect + QStringLiteral(" v1"));
        EXPECT_EQ(ui().lblFirmwareVersion->text(), QStringLiteral("Firmware Version: 10"));
        EXPECT_EQ(pedal.written().toHex(' ').toStdString(), "05 00");
    }

    static constexpr int kSwitch = 4;    // Arpeggiator's Sync switch
    static constexpr int kSelector = 5;  // and its Pattern selector
    bool usersSwitch = false;
    qsizetype writtenBeforeChange = -1;
    int boxesBeforeChange = 0;
    int purgesBeforeChange = 0;
};

struct Row {
    const char *name;
    std::function<void(WaitChangeTest &, Change)> run;
    std::array<Cell, kChanges> cells;
};

std::vector<Row> rows()
{
    const Cell quietAll{"------"};
    const Cell reconnected{"UO----"};
    const Cell pot{"UORASC", true, {}, kUsersPot0};
    const Cell controls{"UORASC", true, {}, kPedalsPot0, true};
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
    // Request's answer applied, where the pedal's values differ from the
    // window's: the echo of a changed control fails, and the change happens
    // inside that failure box, between the parts of the answer applied.
    const auto applied = [](WaitChangeTest &t, Change change, bool live) {
        t.runEffect();
        t.letTheAnswerDiffer(live);
        t.duringTheWriteFailure(change, 1);
        t.clickInMain(t.ui().btnRequest);
        if (live) {
            EXPECT_FALSE(t.app->main.LiveRequest && t.app->exchange.busy());
            t.main().menuLiveEnable->trigger();
        }
    };
    // The Connect's own greeting: its sync byte, refused by a bootloader
    // greeted already, and the resync that proves it waits.
    const Cell greetedAgain = Cell{"------", false, {"Connection to bootloader succeeded"}}.wire("7f0af5");
    const QString shownAgainDuringRead = QStringLiteral(
        "The parameter window was shown again for a new choice while the pedal's settings were read; nothing of "
        "the answer was applied.");
    return {
        {"Upload",
         [answered](WaitChangeTest &t, Change change) {
             answered(t, change, [&t] { t.clickInMain(t.ui().btnUpload); });
         },
         {Cell{"------", false, {kUploadUnknown}}, Cell{"UO--S-"}, Cell{"UO----"}, Cell{"UOR-SC"}, pot, controls,
          rests, Cell{"UO----", false, {kUploadUnknown}}, Cell{"UO----", false, {kUploadUnknown}}}},
        // Open FX shows the pedal's effect afresh, whatever was chosen meanwhile.
        {"OpenFX",
         [answered](WaitChangeTest &t, Change change) {
             answered(t, change, [&t] { t.clickInMain(t.ui().btnOpenEffect); });
         },
         {quietAll, Cell{"UOR-S-"}, Cell{"UOR---"}, Cell{"UOR-S-"}, Cell{"UOR-S-", true, {}, 0},
          Cell{"UOR-S-", true}, Cell{"UOR-S-"}, reconnected, reconnected}},
        {"Request",
         [answered](WaitChangeTest &t, Change change) {
             answered(t, change, [&t] { t.clickInMain(t.ui().btnRequest); });
         },
         {quietAll, Cell{"UO--S-", false, {kWindowClosedDuringRead}}, Cell{"UO----", false, {kOtherEffectDuringRead}},
          Cell{"UOR-SC", false, {shownAgainDuringRead}}, pot, controls, rests, reconnected, reconnected}},
        // Its own menu items rest while it reads, Load Configuration among them.
        {"SaveConfiguration",
         [answered](WaitChangeTest &t, Change change) {
             answered(t, change, [&t] { t.main().menuSaveConfiguration->trigger(); });
         },
         {Cell{"------", false, {kNotSaved + kReadCutOff}}, Cell{"UO--S-", false, {kNotSaved + kWindowClosedDuringRead}},
          Cell{"UO----", false, {kNotSaved + kOtherEffectDuringRead}},
          Cell{"UOR-SC", false, {kNotSaved + shownAgainDuringRead}}, Cell{"UORASC", true, {kSaved}, kUsersPot0},
          Cell{"UORASC", true, {kSaved}, kPedalsPot0, true}, Cell{"UORASC", false, {kSaved}, kPedalsPot0},
          Cell{"UO----", false, {kNotSaved + kReadCutOff}}, Cell{"UO----", false, {kNotSaved + kReadCutOff}}}},
        {"RequestApplied",
         [applied](WaitChangeTest &t, Change change) { applied(t, change, false); },
         {quietAll, Cell{"UO--S-"}, Cell{"UO----"}, Cell{"UOR-SC"}, pot, Cell{"UORASC", true, {}, kFilesPot0, true},
          Cell{"UORASC", false, {}, kFilesPot0}, reconnected, na}},
        // The live loop ends with the pass that saw the change: no further read goes out.
        {"LiveRequestApplied",
         [applied](WaitChangeTest &t, Change change) { applied(t, change, true); },
         {quietAll, Cell{"UO--S-"}, Cell{"UO----"}, Cell{"UOR-SC"}, na, na, na, reconnected, na}},
        // Assign and Store wait for no answer: their pauses run no events, but
        // a failure box of their write does.
        {"Assign",
         [failedWrite](WaitChangeTest &t, Change change) {
             failedWrite(t, change, [&t] { t.clickInMain(t.ui().btnAssign); });
         },
         {quietAll, Cell{"UO--S-"}, Cell{"UO----"}, Cell{"UOR-SC"}, pot, controls, rests, reconnected, na}},
        {"Store",
         [failedWrite](WaitChangeTest &t, Change change) {
             failedWrite(t, change, [&t] { t.clickInMain(t.ui().btnStoreSettingsOnPedal); });
         },
         {quietAll, Cell{"UO--S-"}, Cell{"UO----"}, Cell{"UOR-SC"}, pot, controls, rests, reconnected, na}},
        // In Upgrade Mode the greeting waits for the bootloader: only the
        // link can change under it. A Connect during it greets the
        // bootloader of its own link.
        {"ConnectGreeting",
         [](WaitChangeTest &t, Change change) {
             t.main().menuDisconnect->trigger();
             t.pedal.setBootloaderMode(true);
             t.main().menuFirmwareUpgradeMode->trigger();
             t.dialogs.clear();
             t.pedal.clearWritten();
             t.duringTheAnswer(change);
             t.main().menuConnect->trigger();
             EXPECT_EQ(t.main().menuStartFirmwareUpgrade->isEnabled(), reconnects(change));
             EXPECT_EQ(t.main().menuConnect->isEnabled(), !reconnects(change));
         },
         {Cell{"------"}, na, na, na, na, na, na, greetedAgain, greetedAgain}},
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

    // What reached the wire after the change: what the user's change sent,
    // once, and never an answer's older value put back.
    const QByteArray userSent = cell.userSends ? this->userSent(change) : QByteArray::fromHex(cell.wireHex);
    EXPECT_EQ(pedal.written().mid(writtenBeforeChange).toHex(' ').toStdString(), userSent.toHex(' ').toStdString());
    // A closed link is not touched again: written, read, waited on or purged
    // (a call on it would show a driver box, and none is expected).
    if (change == Disconnect) {
        EXPECT_EQ(pedal.purgeCount(usb::purgeRx) + pedal.purgeCount(usb::purgeTx), purgesBeforeChange);
    }
    if (cell.potShown >= 0 && window().PotTrackBars[0]) {
        EXPECT_EQ(window().PotTrackBars[0]->value(), cell.potShown);
    }
    if (cell.userSends && change == PotMoved) {
        EXPECT_EQ(pedalValue(kEffect, 0), std::uint32_t(kUsersPot0));
    }
    if (cell.controlsKept) {
        ASSERT_TRUE(window().isVisible());
        EXPECT_EQ(window().SwitchControls[kSwitch]->isChecked(), usersSwitch);
        EXPECT_EQ(window().AssignBoxes[1]->currentText(), QStringLiteral("I"));
        EXPECT_TRUE(window().ReverseCheckBoxes[1]->isChecked());
        EXPECT_EQ(window().MinButtons[0]->text(), QStringLiteral("-"));
        EXPECT_EQ(app->fx.MinValues[0], 0u);
        EXPECT_EQ(app->fx.MaxValues[0], std::uint32_t(protocol::params::kMaxValue));
    }

    // A saved file holds what the pedal holds now.
    if (cell.boxes.contains(kSaved)) {
        QFile file(QDir(documents::path(documents::KalvenFolder, documents::PedalFolder)).filePath(kEffect + ".txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readLine().trimmed().toInt(), int(pedalValue(kEffect, 0)));
    }

    if (reconnects(change) && !app->exchange.toBootloader())
        expectOpenFxReadsItsOwnAnswer();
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
