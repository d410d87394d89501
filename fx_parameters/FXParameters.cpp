#include "fx_parameters/FXParameters.h"

#include "editor/editor_app.h"
#include "ui_TformFXParameters.h"

#include <QCloseEvent>

TformFXParameters::TformFXParameters(EditorApp &app)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint |
                           Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TformFXParameters>()), app_(app)
{
    ui->setupUi(this);
    setFixedSize(499, 480);
    move(0, 0);
}

TformFXParameters::~TformFXParameters() = default;

void TformFXParameters::setClientHeight(int height)
{
    setFixedHeight(height);
}

void TformFXParameters::EnableDisableControls(bool enable)
{
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(enable);
}

void TformFXParameters::closeEvent(QCloseEvent *event)
{
    OnClose();
    event->accept();
}

void TformFXParameters::OnClose()
{
    emit closed();
}
