#include "pedal_sim/reply_faults.h"
#include "protocol/effect_info.h"
#include "protocol/read_request.h"
#include "support/bootloader_bytes.h"
#include "support/during_wait.h"
#include "support/wait_texts.h"
#include "support/editor_fixture.h"
#include "window_context/documents_folder.h"
#include "window_context/resource_lines.h"
#include "ui_TformFirmwareUpgrade.h"

#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <array>
#include <cctype>
#include <memory>
#include <tuple>

// Every exchange with the pedal against every fault the simulated pedal can
// show. Each cell runs on an editor and a pedal of its own; whatever the fault,
// the click must return, the pedal must be free again, what the user sees
// must be the outcome and the boxes the table states, and a fault that ends
// the exchange ends what the editor sends.
namespace {

using Kind = ScriptedDialogs::Kind;
using Step = sim::Bootloader::Fault;
using namespace wait_texts;

enum class Outcome {
    Succeeded,        // the editor said it worked
    Warned,           // it worked, and the log names what was wrong with the reply
    ShownAsReceived,  // the editor shows the pedal's bytes as they came, claiming nothing
    FailedAndSaidSo,  // a box or the log tells of the failure
    NothingSaid,      // neither: where the editor is closing, or the user's own Disconnect cut the wait off
    Contradictory,    // success and failure both said: never expected
    NotApplicable,
};

const char *shortName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Succeeded: return "ok";
    case Outcome::Warned: return "warned";
    case Outcome::ShownAsReceived: return "shown";
    case Outcome::FailedAndSaidSo: return "failed";
    case Outcome::NothingSaid: return "quiet";
    case Outcome::Contradictory: return "BOTH";
    case Outcome::NotApplicable: return "n/a";
    }
    return "?";
}

using during_wait::kLatePolls;
constexpr int kUserGivesUpMs = 30;
const QString kUpgradeComplete = QStringLiteral("Firmware Upgrade Complete, device will now restart");
const QString kBootloaderSucceeded = QStringLiteral("Connection to bootloader succeeded");
const QString kCleanBoost = QStringLiteral("Clean Boost");
const QString kRequestFile = QStringLiteral("info request.hex");

// One editor and its own pedal, built afresh for every run of a cell.
struct Rig : EditorRig {
    Rig() { start(); }

    Ui::TformFirmwareUpgrade &upgrade() const { return *app->formFirmwareUpgrade->ui; }
    // Boxes that tell something, without the confirmation and the file dialog.
    QStringList told() const { return dialogs.texts(Kind::Message) + dialogs.texts(Kind::Error); }
};

void shapeNth(Rig &rig, int nth, sim::ReplyShaper shaper)
{
    during_wait::shapeNth(rig.pedal, nth, std::move(shaper));
}

// The answer comes late, and `action` happens while the editor waits for it.
// The rig's main window carries the timers, so none outlives its cell.
sim::ReplyShaper midWait(Rig &rig, std::function<void()> action)
{
    return during_wait::midWait(rig.app->formMain.get(), std::move(action));
}

// No answer at all; where the wait has no end of its own, the user gives up and disconnects.
sim::ReplyShaper silentUntilDisconnect(Rig &rig)
{
    return [&rig](const QByteArray &) -> std::optional<sim::Reply> {
        QTimer::singleShot(kUserGivesUpMs, rig.app->formMain.get(), [&rig] { rig.main().menuDisconnect->trigger(); });
        return std::nullopt;
    };
}

// A row: one exchange, how to bring the editor to it, start it and read what the user sees.
struct Exchange {
    const char *name = "";
    std::function<void(Rig &)> setUp;
    std::function<void(Rig &)> start;
    std::function<bool(const Rig &)> succeeded;
    QString successBox;  // the box that says it worked, if any
    std::function<bool(const Rig &)> shown;   // null: it never shows raw bytes
    std::function<bool(const Rig &)> warned;  // null: it never warns
    // Which answer of the pedal, counted after setUp, is this exchange's; for
    // bootloader steps also its step number, else 0.
    int answer = 1;
    int bootloaderStep = 0;
    std::function<QByteArray(Rig &)> reply;         // the answer's bytes, for split and cut; null: n/a
    std::function<void(Rig &)> refuse;              // null: the pedal has no refusal here
    std::function<int(const Rig &)> malformedLine;  // null: n/a
    std::function<void(Rig &)> closeOwnWindow;      // null: it has no window but the main one
    bool waitHasLimit = false;
};

Outcome outcomeOf(const Exchange &row, const Rig &rig)
{
    const bool worked = row.succeeded(rig);
    QStringList told = rig.told();
    told.removeAll(row.successBox);
    const bool saidFailed = !told.isEmpty();
    if (worked && saidFailed)
        return Outcome::Contradictory;
    if (saidFailed)
        return Outcome::FailedAndSaidSo;
    if (worked)
        return row.warned && row.warned(rig) ? Outcome::Warned : Outcome::Succeeded;
    if (row.shown && row.shown(rig))
        return Outcome::ShownAsReceived;
    return Outcome::NothingSaid;
}

// The rows.

void uploadEffect(Rig &rig, int category, const QString &name)
{
    rig.connectPedal();
    rig.selectEffect(category, name);
    rig.ui().btnUpload->click();
}

QByteArray effectAnswer(Rig &rig, const QByteArray &message)
{
    return rig.pedal.effect().handle(message).value_or(QByteArray());
}

QByteArray readRequest(const Rig &rig)
{
    return protocol::countMessage(protocol::kReadRequest, static_cast<int>(rig.app->fx.ControlCount));
}

void closeParameterWindow(Rig &rig)
{
    rig.app->formFXParameters->close();
}

Exchange greeting()
{
    Exchange row;
    row.name = "Connect's greeting";
    row.setUp = [](Rig &rig) {
        rig.pedal.setBootloaderMode(true);
        rig.main().menuFirmwareUpgradeMode->trigger();
    };
    row.start = [](Rig &rig) { rig.main().menuConnect->trigger(); };
    row.succeeded = [](const Rig &rig) {
        return rig.dialogs.texts().contains(kBootloaderSucceeded) &&
               rig.main().menuStartFirmwareUpgrade->isEnabled();
    };
    row.successBox = kBootloaderSucceeded;
    row.bootloaderStep = 1;
    row.refuse = [](Rig &rig) { rig.pedal.bootloader().failAt(1, Step::nack); };
    return row;
}

Exchange upload()
{
    Exchange row;
    row.name = "Upload";
    row.setUp = [](Rig &rig) {
        rig.connectPedal();
        rig.selectEffect(0, kCleanBoost);
    };
    row.start = [](Rig &rig) { rig.ui().btnUpload->click(); };
    row.succeeded = [](const Rig &rig) {
        return rig.pedal.uploadCount() == 1 && rig.ui().lblStatus->text().startsWith(QStringLiteral("Upload OK: "));
    };
    row.shown = [](const Rig &rig) { return rig.ui().lblStatus->text() != QStringLiteral("Uploading..."); };
    row.reply = [](Rig &) {
        const qsizetype bytes = LoadResourceText(EffectResourceName(kCleanBoost)).at(0).size() / 2;
        return "Upload OK: " + QByteArray::number(bytes) + "\r\n";
    };
    row.refuse = [](Rig &rig) { rig.pedal.setUploadReply(sim::Reply::whole("Upload failed\r\n")); };
    row.closeOwnWindow = closeParameterWindow;
    return row;
}

Exchange openFx()
{
    Exchange row;
    row.name = "Open FX";
    row.setUp = [](Rig &rig) { uploadEffect(rig, 0, kCleanBoost); };
    row.start = [](Rig &rig) { rig.ui().btnOpenEffect->click(); };
    row.succeeded = [](const Rig &rig) {
        return rig.app->main.PedalEffectName == kCleanBoost && rig.app->formFXParameters->isVisible();
    };
    row.reply = [](Rig &rig) { return effectAnswer(rig, protocol::EffectInfoRequest()); };
    row.refuse = [](Rig &rig) { shapeNth(rig, 1, sim::faults::replaceLine(1, "0")); };  // it runs no effect
    row.malformedLine = [](const Rig &) { return 1; };
    row.closeOwnWindow = closeParameterWindow;
    return row;
}

// Fuzz runs on the pedal and its window is open; nothing was read from it yet.
void openOnPedal(Rig &rig)
{
    uploadEffect(rig, 0, QStringLiteral("Fuzz"));
    rig.ui().btnOpenEffect->click();
    rig.dialogs.clear();
    rig.app->main.PedalData.clear();
}

Exchange request()
{
    Exchange row;
    row.name = "Request";
    row.setUp = openOnPedal;
    row.start = [](Rig &rig) { rig.ui().btnRequest->click(); };
    row.succeeded = [](const Rig &rig) {
        return rig.app->main.PedalData.size() ==
               std::size_t(protocol::fullReplySize(static_cast<int>(rig.app->fx.ControlCount)));
    };
    row.warned = [](const Rig &rig) {
        return !rig.log().filter(QRegularExpression(QStringLiteral("of the pedal's answer (was|were) not"))).isEmpty();
    };
    row.reply = [](Rig &rig) { return effectAnswer(rig, readRequest(rig)); };
    row.malformedLine = [](const Rig &) { return 5; };
    row.closeOwnWindow = closeParameterWindow;
    return row;
}

Exchange saveConfiguration()
{
    Exchange row = request();
    row.name = "Save's read";
    row.start = [](Rig &rig) { rig.main().menuSaveConfiguration->trigger(); };
    row.succeeded = [](const Rig &rig) {
        return rig.dialogs.texts().contains(kSaved) &&
               QFileInfo::exists(QDir(documents::path(documents::KalvenFolder, documents::PedalFolder))
                                     .filePath(QStringLiteral("Fuzz.txt")));
    };
    row.successBox = kSaved;
    return row;
}

Exchange uploadFile()
{
    Exchange row;
    row.name = "Upload File";
    row.setUp = [](Rig &rig) {
        rig.connectPedal();
        rig.writeFile(kRequestFile, protocol::EffectInfoRequest().toHex());
    };
    row.start = [](Rig &rig) {
        rig.dialogs.files.push_back(rig.filePath(kRequestFile));
        rig.ui().btnUploadFile->click();
    };
    // A test tool: whatever came, it shows.
    row.succeeded = [](const Rig &rig) {
        return !rig.log().filter(QRegularExpression(QStringLiteral("^received: "))).isEmpty();
    };
    row.reply = [](Rig &rig) { return effectAnswer(rig, protocol::EffectInfoRequest()); };
    return row;
}

// Steps of Firmware_4 after the sync (1): the resync 2, erase 3-4, chunk 1 5-7,
// go 293-294.
constexpr int kGoStep = 293;
Exchange bootloaderStep(const char *name, int step, bool limitedWait = true)
{
    Exchange row;
    row.name = name;
    row.setUp = [](Rig &rig) {
        rig.pedal.setBootloaderMode(true);
        rig.main().menuFirmwareUpgradeMode->trigger();
        rig.main().menuConnect->trigger();
        rig.main().menuStartFirmwareUpgrade->trigger();
        QComboBox *choice = rig.upgrade().cmbFirmwareChoose;
        choice->setCurrentIndex(choice->findText(QStringLiteral("Firmware_4")));
        rig.dialogs.clear();
    };
    row.start = [](Rig &rig) { rig.upgrade().btnUpgradeFirmware->click(); };
    // The box comes before Go: only a run without an error box worked.
    row.succeeded = [](const Rig &rig) {
        return rig.dialogs.texts().contains(kUpgradeComplete) && rig.dialogs.texts(Kind::Error).isEmpty();
    };
    row.successBox = kUpgradeComplete;
    row.answer = step - 1;
    row.bootloaderStep = step;
    row.refuse = [step](Rig &rig) { rig.pedal.bootloader().failAt(step, Step::nack); };
    row.closeOwnWindow = [](Rig &rig) { rig.app->formFirmwareUpgrade->close(); };
    row.waitHasLimit = limitedWait;
    return row;
}

// The columns.

struct Fault {
    const char *name;
    // Sets the fault up for the row; false where the combination makes no sense.
    std::function<bool(Rig &, const Exchange &)> inject;
    bool splitsAtEveryByte = false;
};

bool silent(Rig &rig, const Exchange &row)
{
    if (row.bootloaderStep && row.waitHasLimit) {
        rig.pedal.bootloader().failAt(row.bootloaderStep, Step::silence);
        return true;
    }
    shapeNth(rig, row.answer, silentUntilDisconnect(rig));
    return true;
}

bool unplugged(Rig &rig, const Exchange &row)
{
    if (row.bootloaderStep) {
        rig.pedal.bootloader().failAt(row.bootloaderStep, Step::dropOffBus);
        return true;
    }
    shapeNth(rig, row.answer, midWait(rig, [&rig] { rig.pedal.dropOffBus(); }));
    return true;
}

const Fault kFaults[] = {
    {"silent", silent},
    {"late", [](Rig &rig, const Exchange &row) { shapeNth(rig, row.answer, sim::faults::late(kLatePolls)); return true; }},
    {"split", [](Rig &, const Exchange &row) { return bool(row.reply); }, true},
    {"cut short",
     [](Rig &rig, const Exchange &row) {
         if (!row.reply)
             return false;
         shapeNth(rig, row.answer, sim::faults::cutTo(int(row.reply(rig).size() / 2)));
         return true;
     }},
    {"malformed line",
     [](Rig &rig, const Exchange &row) {
         if (!row.malformedLine)
             return false;
         shapeNth(rig, row.answer, sim::faults::replaceLine(row.malformedLine(rig), "x1"));
         return true;
     }},
    {"refusal",
     [](Rig &rig, const Exchange &row) {
         if (!row.refuse)
             return false;
         row.refuse(rig);
         return true;
     }},
    {"unplugged", unplugged},
    {"Disconnect",
     [](Rig &rig, const Exchange &row) {
         shapeNth(rig, row.answer, midWait(rig, [&rig] { rig.main().menuDisconnect->trigger(); }));
         return true;
     }},
    {"window closed",
     [](Rig &rig, const Exchange &row) {
         if (!row.closeOwnWindow)
             return false;
         shapeNth(rig, row.answer, midWait(rig, [&rig, close = row.closeOwnWindow] { close(rig); }));
         return true;
     }},
    {"main closed",
     [](Rig &rig, const Exchange &row) {
         // A firmware run asks first; the user quits anyway.
         if (row.bootloaderStep)
             rig.dialogs.answers.push_back(DialogService::Answer::Yes);
         shapeNth(rig, row.answer, midWait(rig, [&rig] { rig.main().close(); }));
         return true;
     }},
};
constexpr int kFaultCount = int(std::size(kFaults));

// The offsets a reply is split at: every one, or for a long reply every one
// in its first 40 bytes and then every 37th.
std::vector<int> splitOffsets(int size)
{
    constexpr int kEveryOffsetUpTo = 300;
    std::vector<int> offsets;
    for (int at = 1; at < size; at += (size > kEveryOffsetUpTo && at >= 40) ? 37 : 1)
        offsets.push_back(at);
    return offsets;
}

using N = Outcome;
const N ok = N::Succeeded, warned = N::Warned, shown = N::ShownAsReceived, failed = N::FailedAndSaidSo,
        quiet = N::NothingSaid, na = N::NotApplicable;

// The outcome of a cell and every box that tells something, in order (the
// one that says it worked included).
struct Cell {
    Cell(Outcome outcome, QStringList boxes = {}) : outcome(outcome), boxes(std::move(boxes)) {}

    Outcome outcome;
    QStringList boxes;
};

struct Row {
    Exchange exchange;
    // silent, late, split, cut short, malformed line, refusal, unplugged, Disconnect, window closed, main closed
    std::array<Cell, kFaultCount> expected;
};

// The link's box when the wait queries a device that is gone.
const QString kGone = QStringLiteral("FT_GetQueueStatus - General IO error...");
const QString kBootloaderFailed = QStringLiteral("Connection to bootloader failed");
const QString kNoNumber = QStringLiteral("'' is not a valid integer value");
const QString kNoReadAnswer = QStringLiteral("The pedal did not answer the read request; nothing was read.");
const QString kReadCut = QStringLiteral(
    "The pedal's answer to the read request was incomplete (152 of 304 bytes); nothing of it was applied.");

// Every step of the upgrade fails in the words of its own step; Go has said
// the upgrade completed before its answer comes. A bootloader that refused
// the resync after the fault stays; one that is gone (unplugged, or the link
// given up as the editor closes) leaves the flash as `gone` says.
Row upgradeStep(const char *name, int step, const char *where, const QString &gone)
{
    const QStringList before = step == kGoStep ? QStringList{kUpgradeComplete} : QStringList{};
    const QString failedAt = QStringLiteral("The firmware upgrade failed at %1. The pedal stays in its bootloader; "
                                            "you can start the upgrade again.")
                                 .arg(QString::fromLatin1(where));
    const Cell stepFailed(failed, before + QStringList{failedAt});
    const Cell completed(ok, {kUpgradeComplete});
    // Disconnect waits until the run is over: a run ends by itself. Quitting
    // was asked first, and said what it leaves: the run ends without a box.
    return {bootloaderStep(name, step),
            {stepFailed, completed, na, na, na, stepFailed, Cell(failed, before + QStringList{kGone, gone}),
             completed, completed, step == kGoStep ? completed : Cell(quiet)}};
}

const QString kAgain = QStringLiteral("Put the pedal into its bootloader again, then choose Disconnect and Connect "
                                      "with Upgrade Mode on, and start the upgrade again.");
const QString kNothingErased = "The bootloader does not answer, so nothing was erased or written. " + kAgain;

QString partlyWritten(const char *where)
{
    return QStringLiteral("The firmware upgrade failed at %1, and the bootloader no longer answers, so the pedal's "
                          "flash may be erased or only partly written. ")
               .arg(QString::fromLatin1(where)) +
           kAgain;
}

// A split status shows only its last part, as every short read does: the
// buffer keeps the bytes of the read before.
std::vector<Row> rows()
{
    const Cell saved(ok, {kSaved});
    return {
        // The user's own Disconnect (also how the user gives up on a silent
        // pedal) shows no driver box, and at most one that says what was cut off.
        {greeting(),
         {quiet, Cell(ok, {kBootloaderSucceeded}), na, na, na, Cell(failed, {kBootloaderFailed}),
          Cell(failed, {kGone, kBootloaderFailed}), quiet, na, Cell(failed, {kBootloaderFailed})}},
        {upload(),
         {Cell(failed, {kUploadUnknown}), ok, shown, shown, na, shown, Cell(failed, {kGone}),
          Cell(failed, {kUploadUnknown}), ok, quiet}},
        {openFx(),
         {quiet, ok, ok, Cell(failed, {kNoNumber}), Cell(failed, {QStringLiteral("'x1' is not a valid integer value")}),
          Cell(failed, {QStringLiteral("The pedal reports effect number 0: it runs no effect. Upload an effect first.")}),
          Cell(failed, {kGone, kNoNumber}), quiet, ok, Cell(failed, {kNoNumber})}},
        {request(),
         {quiet, ok, ok, Cell(failed, {kReadCut}), warned, na, Cell(failed, {kGone, kNoReadAnswer}), quiet,
          Cell(failed, {kWindowClosedDuringRead}), Cell(failed, {kNoReadAnswer})}},
        // The window closed while its values were read: there is nothing to save them from.
        {saveConfiguration(),
         {Cell(failed, {kNotSaved + kReadCutOff}), saved, saved, Cell(failed, {kNotSaved + kReadCut}),
          Cell(warned, saved.boxes), na, Cell(failed, {kGone, kNotSaved + kNoReadAnswer}),
          Cell(failed, {kNotSaved + kReadCutOff}), Cell(failed, {kNotSaved + kWindowClosedDuringRead}),
          Cell(failed, {kNotSaved + kNoReadAnswer})}},
        {uploadFile(), {quiet, ok, ok, ok, na, na, Cell(failed, {kGone}), quiet, na, quiet}},
        upgradeStep("erase command", 3, "the erase command", kNothingErased),
        upgradeStep("erase", 4, "the erase of the flash", partlyWritten("the erase of the flash")),
        upgradeStep("write command", 5, "the write command for chunk 1 of 95",
                    partlyWritten("the write command for chunk 1 of 95")),
        upgradeStep("address", 6, "the address of chunk 1 of 95", partlyWritten("the address of chunk 1 of 95")),
        upgradeStep("data", 7, "the data of chunk 1 of 95", partlyWritten("the data of chunk 1 of 95")),
        upgradeStep("go", kGoStep, "the go command",
                    QStringLiteral("Every block of the firmware was written and acknowledged, but the firmware "
                                   "upgrade failed at the go command and the bootloader no longer answers. Switch "
                                   "the pedal off and on to start its new firmware.")),
    };
}

// What one run showed: the outcome, every box that told something, in order,
// and what the host wrote after the set-up.
struct Seen {
    Outcome outcome;
    QStringList boxes;
    QByteArray written;
};

class FaultMatrixTest : public testing::TestWithParam<std::tuple<int, int>> {
protected:
    // One run of the row's exchange with `inject` applied after its set-up;
    // nullopt when the combination does not apply.
    static std::optional<Seen> run(const Exchange &row, const std::function<bool(Rig &)> &inject)
    {
        Rig rig;
        row.setUp(rig);
        rig.dialogs.clear();
        rig.pedal.clearWritten();
        if (!inject(rig))
            return std::nullopt;
        row.start(rig);
        EXPECT_FALSE(rig.app->exchange.busy()) << "the pedal stays held";
        return Seen{outcomeOf(row, rig), rig.told(), rig.pedal.written()};
    }

    // What the host writes, in a run without a fault, up to the message that
    // the row's answer answers.
    static QByteArray writtenUpToTheAnswer(const Exchange &row)
    {
        QByteArray upTo;
        run(row, [&](Rig &rig) {
            shapeNth(rig, row.answer, [&rig, &upTo](const QByteArray &answer) {
                upTo = rig.pedal.written();
                return sim::Reply::whole(answer);
            });
            return true;
        });
        return upTo;
    }

    static bool endsTheExchange(const Cell &expected)
    {
        return expected.outcome != Outcome::Succeeded && expected.outcome != Outcome::Warned &&
               expected.outcome != Outcome::NotApplicable;
    }

    // The bytes after the fault, less the resync that brings a bootloader back
    // to waiting for a command (sent after a refused greeting or a stopped run).
    static QByteArray afterTheFault(const Exchange &row, const QByteArray &written, const QByteArray &beforeFault)
    {
        QByteArray after = written.mid(beforeFault.size());
        if (!row.bootloaderStep)
            return after;
        const QByteArray resync = sim_test::resync();
        qsizetype at = 0;
        while (at < after.size() && after[at] == resync[at % resync.size()])
            ++at;
        return after.mid(at);
    }

    static void check(const Exchange &row, const Seen &seen, const Cell &expected, const QByteArray &beforeFault)
    {
        EXPECT_EQ(shortName(seen.outcome), shortName(expected.outcome));
        EXPECT_EQ(seen.boxes, expected.boxes);
        if (!endsTheExchange(expected))
            return;
        // Once the fault has ended the exchange, nothing more goes to the pedal.
        EXPECT_TRUE(seen.written.startsWith(beforeFault)) << "written before the fault differs";
        EXPECT_EQ(afterTheFault(row, seen.written, beforeFault).toHex().toStdString(), "") << "sent after the fault";
    }

    static void cell(const Exchange &row, const Fault &fault, const Cell &expected)
    {
        QByteArray beforeFault;
        if (endsTheExchange(expected)) {
            beforeFault = writtenUpToTheAnswer(row);
            ASSERT_FALSE(beforeFault.isEmpty()) << "the pedal never gave the answer";
        }
        if (!fault.splitsAtEveryByte) {
            const std::optional<Seen> seen = run(row, [&](Rig &rig) { return fault.inject(rig, row); });
            if (!seen)
                EXPECT_EQ(shortName(expected.outcome), shortName(Outcome::NotApplicable));
            else
                check(row, *seen, expected, beforeFault);
            return;
        }
        if (!row.reply) {
            EXPECT_EQ(shortName(expected.outcome), shortName(Outcome::NotApplicable));
            return;
        }
        int size = 0;
        {
            Rig probe;
            row.setUp(probe);
            size = int(row.reply(probe).size());
        }
        for (const int at : splitOffsets(size)) {
            SCOPED_TRACE(testing::Message() << "split at " << at << " of " << size);
            const std::optional<Seen> seen = run(row, [&](Rig &rig) {
                shapeNth(rig, row.answer, sim::faults::splitAt({at}));
                return true;
            });
            check(row, *seen, expected, beforeFault);
        }
    }
};

// One test a cell, so that each has a timeout of its own and cells run side by side.
TEST_P(FaultMatrixTest, EveryWaitEndsAndEveryOutcomeIsTheOneStated)
{
    const auto [r, f] = GetParam();
    const Row row = rows().at(std::size_t(r));
    cell(row.exchange, kFaults[f], row.expected[std::size_t(f)]);
}

std::string identifier(const std::string &text)
{
    std::string id;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            id += c;
    }
    return id;
}

INSTANTIATE_TEST_SUITE_P(Exchanges, FaultMatrixTest,
                         testing::Combine(testing::Range(0, int(rows().size())), testing::Range(0, kFaultCount)),
                         [](const testing::TestParamInfo<FaultMatrixTest::ParamType> &info) {
                             return identifier(rows().at(std::size_t(std::get<0>(info.param))).exchange.name) +
                                    "_" + identifier(kFaults[std::get<1>(info.param)].name);
                         });

}  // namespace
