#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TformFirmwareUpgrade;
}

// The firmware upgrade window: flashes a carried image through the bootloader.
class TformFirmwareUpgrade : public QWidget {
    Q_OBJECT

public:
    TformFirmwareUpgrade();
    ~TformFirmwareUpgrade() override;

    std::unique_ptr<Ui::TformFirmwareUpgrade> ui;
};
