#include "firmware_upgrade/FirmwareUpgrade.h"

#include "ui_TformFirmwareUpgrade.h"

TformFirmwareUpgrade::TformFirmwareUpgrade()
    : QWidget(nullptr, Qt::Window), ui(std::make_unique<Ui::TformFirmwareUpgrade>())
{
    ui->setupUi(this);
    setFixedSize(158, 143);
}

TformFirmwareUpgrade::~TformFirmwareUpgrade() = default;
