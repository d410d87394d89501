#include "firmware_upgrade/FirmwareUpgrade.h"

#include "protocol/bootloader_protocol.h"
#include "protocol/hex_codec.h"
#include "window_context/firmware_upgrade_context.h"
#include "window_context/handler_guard.h"
#include "window_context/resource_lines.h"
#include "ui_TformFirmwareUpgrade.h"

#include <QScopeGuard>

namespace {

using End = protocol::FirmwareRun::End;

// What the box says of a run that did not end flashed: only what is known of
// the flash and of the bootloader, and what to do next. Empty: flashed.
// flashMayBePartial: an earlier run sent the erase and none has written the
// whole image since.
QString endText(const protocol::FirmwareRun &run, bool flashMayBePartial)
{
    const QString again = QStringLiteral("Put the pedal into its bootloader again, then choose Disconnect and "
                                         "Connect with Upgrade Mode on, and start the upgrade again.");
    const QString written = QStringLiteral("Every block of the firmware was written and acknowledged, ");
    const QString maybeRestarted =
        QStringLiteral(" The pedal may already have restarted with its new firmware; switch it off and on to be sure.");
    switch (run.end) {
    case End::Flashed:
        return {};
    case End::NotErased:
        if (flashMayBePartial) {
            return QStringLiteral("The bootloader does not answer, so this attempt erased and wrote nothing. An "
                                  "earlier attempt began to erase and rewrite the pedal's flash, though, so it may "
                                  "hold only part of a firmware until an upgrade runs to the end. ") +
                   again;
        }
        return QStringLiteral("The bootloader does not answer, so nothing was erased or written. ") + again;
    case End::StepFailed:
        return QStringLiteral("The firmware upgrade failed at %1. The pedal stays in its bootloader; you can start "
                              "the upgrade again.")
            .arg(run.step);
    case End::PartlyWritten:
        return QStringLiteral("The firmware upgrade failed at %1, and the bootloader no longer answers, so the "
                              "pedal's flash may be erased or only partly written. ")
                   .arg(run.step) +
               again;
    case End::GoNotTaken:
        return written + QStringLiteral("but the firmware upgrade failed at %1 and the bootloader no longer "
                                        "answers. Switch the pedal off and on to start its new firmware.")
                             .arg(run.step);
    case End::GoUnconfirmed:
        // All of Go went out; whether the pedal jumped is not known.
        if (run.linkLost) {
            return written + QStringLiteral("and all of the go command was sent, but the link to the pedal was lost "
                                            "before the answer to %1 came. The pedal may have restarted with its "
                                            "new firmware or may still wait in its bootloader; switch it off and "
                                            "on to start its new firmware.")
                                 .arg(run.step);
        }
        if (run.received.isEmpty())
            return written + QStringLiteral("but the answer to %1 did not come.").arg(run.step) + maybeRestarted;
        return written +
               QStringLiteral("but the answer to %1 was the byte %2, not an acknowledgement.")
                   .arg(run.step, run.received) +
               maybeRestarted;
    }
    return {};
}

}  // namespace

TformFirmwareUpgrade::TformFirmwareUpgrade(const FirmwareUpgradeContext &context)
    : QWidget(nullptr, Qt::Window), ui(std::make_unique<Ui::TformFirmwareUpgrade>()), ctx_(context)
{
    ui->setupUi(this);
    setFixedSize(158, 143);
    connect(ui->cmbFirmwareChoose, &QComboBox::currentIndexChanged, this,
            [this] { guarded(ctx_.dialogs, [this] { FirmwareSelect(); }); });
    connect(ui->btnUpgradeFirmware, &QPushButton::clicked, this, &TformFirmwareUpgrade::btnUpgradeFirmwareClick);
}

TformFirmwareUpgrade::~TformFirmwareUpgrade() = default;

void TformFirmwareUpgrade::FirmwareSelect()
{
    protocol::FirmwareUpgradeUnit &unit = ctx_.firmware;
    unit.FirmwareName = ui->cmbFirmwareChoose->itemText(ui->cmbFirmwareChoose->currentIndex());
    unit.HardwareRevision = unit.FirmwareName.right(1).toInt();
    ctx_.PrintLog(unit.FirmwareName);
}

void TformFirmwareUpgrade::LoadFirmwareResource()
{
    protocol::FirmwareUpgradeUnit &unit = ctx_.firmware;
    const QByteArray image = LoadResourceBytes(unit.FirmwareName);
    unit.FirmwareSize = std::uint32_t(image.size());
    ctx_.PrintLog(QStringLiteral("num of bytes read: ") + QString::number(unit.FirmwareSize));
    unit.FirmwareHex = protocol::hex::fromBytes(image);
}

void TformFirmwareUpgrade::btnUpgradeFirmwareClick()
{
    guarded(ctx_.dialogs, [this] { upgrade(); });
}

// The whole run holds the pedal, so no other command and no second run can
// come in between; the button and the choice rest until it ends.
void TformFirmwareUpgrade::upgrade()
{
    auto session = ctx_.exchange.begin(protocol::PedalExchange::Peer::Bootloader);
    if (!session)
        return;
    LoadFirmwareResource();

    setRunning(true);
    emit runningChanged(true);
    const auto runEnds = qScopeGuard([this] {
        setRunning(false);
        emit runningChanged(false);
    });
    const protocol::FirmwareRunSteps steps{
        [this](const QString &line) { ctx_.addToMemo(line); },
        [this](int maximum) { ui->ProgressBar1->setMaximum(maximum); },
        [this](int value) { ui->ProgressBar1->setValue(value); },
        [this] {
            ctx_.dialogs.message(QStringLiteral("Firmware Upgrade Complete, device will now restart"));
            ui->btnUpgradeFirmware->setEnabled(false);
        }};
    const protocol::FirmwareRun run = protocol::UpgradeFirmware(*session, ctx_.firmware, steps);
    // One run a program start, once the flash holds the whole new firmware and
    // the box says to switch the pedal off and on rather than to upgrade again.
    upgraded_ = run.end == End::Flashed || run.end == End::GoNotTaken || run.end == End::GoUnconfirmed;
    setRunning(false);
    // The user chose to quit in the middle, having been told what that leaves.
    if (ctx_.exchange.aborted())
        return;
    const QString text = endText(run, ctx_.exchange.flashMayBePartial());
    if (!text.isEmpty())
        ctx_.dialogs.error(text);
}

void TformFirmwareUpgrade::setRunning(bool running)
{
    ui->btnUpgradeFirmware->setEnabled(!running && !upgraded_);
    ui->cmbFirmwareChoose->setEnabled(!running);
}
