#pragma once

#include <QWidget>

#include <memory>

struct FirmwareUpgradeContext;

namespace Ui {
class TformFirmwareUpgrade;
}

// The firmware upgrade window: flashes a carried image through the bootloader.
class TformFirmwareUpgrade : public QWidget {
    Q_OBJECT

public:
    explicit TformFirmwareUpgrade(const FirmwareUpgradeContext &context);
    ~TformFirmwareUpgrade() override;

    // Handlers, public so that the program's own wiring and tests reach the same code.
    void FirmwareSelect();
    void btnUpgradeFirmwareClick();

    std::unique_ptr<Ui::TformFirmwareUpgrade> ui;

signals:
    // A run holds the pedal from its first byte to its last.
    void runningChanged(bool running);

private:
    void LoadFirmwareResource();
    void upgrade();
    void setRunning(bool running);

    const FirmwareUpgradeContext &ctx_;
    bool upgraded_ = false;  // the pedal may run the new firmware: no second run
};
