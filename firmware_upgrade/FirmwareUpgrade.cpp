#include "firmware_upgrade/FirmwareUpgrade.h"

#include "protocol/bootloader_protocol.h"
#include "protocol/hex_codec.h"
#include "window_context/firmware_upgrade_context.h"
#include "window_context/handler_guard.h"
#include "window_context/resource_lines.h"
#include "ui_TformFirmwareUpgrade.h"

#include <QScopeGuard>

namespace {
constexpr int kFirstRevision = 4;
constexpr int kLastRevision = 5;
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

void TformFirmwareUpgrade::SplitFirmwareIntoChunks()
{
    protocol::SplitFirmwareIntoChunks(ctx_.firmware, [this](const QString &line) { ctx_.PrintLog(line); });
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
    protocol::FirmwareUpgradeUnit &unit = ctx_.firmware;
    LoadFirmwareResource();
    SplitFirmwareIntoChunks();
    if (unit.HardwareRevision < kFirstRevision || unit.HardwareRevision > kLastRevision) {
        throw protocol::EditorError(QStringLiteral("%1 is for hardware revision %2; only revisions 4 and 5 can be "
                                         "written. Nothing was sent to the pedal.")
                              .arg(unit.FirmwareName)
                              .arg(unit.HardwareRevision));
    }

    setRunning(true);
    emit runningChanged(true);
    const auto runEnds = qScopeGuard([this] { emit runningChanged(false); });
    protocol::BootloaderLink link{*session, unit, [this](const QString &line) { ctx_.addToMemo(line); },
                                  [this](int maximum) { ui->ProgressBar1->setMaximum(maximum); },
                                  [this](int value) { ui->ProgressBar1->setValue(value); }};
    try {
        // A run stopped before, or another program, may have left it inside a command.
        protocol::ResyncBootloader(*session);
        protocol::EraseFlash(link);
        protocol::WriteFirmwareChunks(link);
        protocol::WriteHardwareRevision(link, unit.HardwareRevision);
        protocol::PauseBeforeGo();
        ctx_.dialogs.message(QStringLiteral("Firmware Upgrade Complete, device will now restart"));
        ui->btnUpgradeFirmware->setEnabled(false);
        protocol::SendGoCommand(link);
        ui->cmbFirmwareChoose->setEnabled(true);
    } catch (const protocol::BootloaderStepFailed &failure) {
        ctx_.PrintLog(QStringLiteral("Upgrade stopped: no ACK for ") + failure.step);
        // The bootloader may still wait for the rest of the step: it must
        // take the next run's first command as one.
        if (!failure.linkLost)
            protocol::ResyncBootloader(*session);
        setRunning(false);
        ctx_.dialogs.error(QStringLiteral("The firmware upgrade failed at %1. The pedal stays in its "
                                          "bootloader; you can start the upgrade again.")
                               .arg(failure.step));
    }
}

void TformFirmwareUpgrade::setRunning(bool running)
{
    ui->btnUpgradeFirmware->setEnabled(!running);
    ui->cmbFirmwareChoose->setEnabled(!running);
}
