#include "firmware_upgrade/FirmwareUpgrade.h"

#include "protocol/bootloader_protocol.h"
#include "protocol/hex_codec.h"
#include "window_context/firmware_upgrade_context.h"
#include "window_context/handler_guard.h"
#include "window_context/resource_lines.h"
#include "ui_TformFirmwareUpgrade.h"

#include <QScopeGuard>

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
    using End = protocol::FirmwareRun::End;
    // One run a program start, once the pedal may run the new firmware.
    upgraded_ = run.end == End::Flashed || run.end == End::GoUnanswered;
    setRunning(false);
    switch (run.end) {
    case End::Flashed:
        break;
    case End::NoBootloader:
        ctx_.dialogs.error(QStringLiteral("The bootloader does not answer, so nothing was erased or written. Put "
                                          "the pedal into its bootloader again, then choose Disconnect and "
                                          "Connect with Upgrade Mode on, and start the upgrade again."));
        break;
    case End::GoUnanswered:
        ctx_.dialogs.error(QStringLiteral("Every block of the firmware was written and acknowledged, but the "
                                          "answer to %1 did not come. The pedal may already have restarted "
                                          "with its new firmware; switch it off and on to be sure.")
                               .arg(run.step));
        break;
    case End::StepFailed:
    case End::LinkLost:
        ctx_.dialogs.error(QStringLiteral("The firmware upgrade failed at %1. The pedal stays in its "
                                          "bootloader; you can start the upgrade again.")
                               .arg(run.step.isEmpty() ? QStringLiteral("the resync before the erase") : run.step));
        break;
    }
}

void TformFirmwareUpgrade::setRunning(bool running)
{
    ui->btnUpgradeFirmware->setEnabled(!running && !upgraded_);
    ui->cmbFirmwareChoose->setEnabled(!running);
}
