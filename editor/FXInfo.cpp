/*
 * Builds the effect information window as a top-level window from its generated form, at a fixed
 * size.
 */
#include "editor/FXInfo.h"

#include "ui_tformFXInfo.h"

tformFXInfo::tformFXInfo()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::tformFXInfo>())
{
    ui->setupUi(this);
    setFixedSize(335, 480);
}

// Defined here, where Ui::tformFXInfo is a complete type, so the unique_ptr can delete it.
tformFXInfo::~tformFXInfo() = default;
