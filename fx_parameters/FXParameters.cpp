#include "fx_parameters/FXParameters.h"

#include "fx_parameters/parameter_switch.h"
#include "window_context/fx_parameters_context.h"
#include "window_context/handler_guard.h"
#include "ui_TformFXParameters.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <utility>

TformFXParameters::TformFXParameters(const FXParametersContext &context)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint |
                           Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TformFXParameters>()), ctx_(context)
{
    ui->setupUi(this);
    setFixedSize(499, 480);
    move(0, 0);
    // The main window's lists keep the keyboard when an effect click shows it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // In 50 pixels the usual arrow and padding cover the third letter ("SWT"
    // would read "SW"); over any style, the assignment boxes keep the room
    // their text needs. Set once here: a sheet per box costs every showing.
    setStyleSheet(QStringLiteral("QComboBox#assignbox { padding: 1px 2px; } "
                                 "QComboBox#assignbox::drop-down { width: 12px; }"));
}

TformFXParameters::~TformFXParameters()
{
    deleteRetired();
}

void TformFXParameters::setClientHeight(int height)
{
    setFixedHeight(height);
}

void TformFXParameters::setVisible(bool visible)
{
    // Built inside Show, before the window appears: the controls then show
    // with it. Restoring a minimised window is no new showing.
    if (visible && !isVisible())
        guarded(ctx_.dialogs, [this] { OnShow(); });
    QWidget::setVisible(visible);
}

void TformFXParameters::closeEvent(QCloseEvent *event)
{
    OnClose();
    event->accept();
}

void TformFXParameters::userChanged(int k, Aspect aspect)
{
    if (k < 0 || k >= kMaxControls)
        return;
    if (std::exchange(codeSets_[std::size_t(k)][aspect], false))
        return;
    lastEdit_[k][aspect] = ++edits_;
}

bool TformFXParameters::changedAfter(int k, Aspect aspect, EditMark mark) const
{
    return k >= 0 && k < kMaxControls && lastEdit_[k][aspect] > mark;
}

void TformFXParameters::OnShow()
{
    ++showing_;
    lastEdit_ = {};
    // A fresh window shows no assignment and no reverse flag: the tables start
    // over with it, until a read request or a configuration file fills them.
    ctx_.fx.AssignTable = {};
    ctx_.fx.Assigned.fill(false);
    ctx_.fx.ReverseFlags = {};
    LoadControlLayout();
    LoadParameterAddresses();
    CreatePotControls();
    CreateSwitchControls();
    CreateMultiSwitchControls();
    CreateAssignBoxes();
    CreateDividerLine();
    CreateReverseCheckBoxes();
    CreateMinMaxButtons();
    OrderTabsByRow();
}

void TformFXParameters::OnClose()
{
    ++showing_;
    destroyControls();
    emit closed();
}

void TformFXParameters::destroyControls()
{
    const QList<QWidget *> controls = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // A control whose own signal is being handled is on the stack (the
    // failure box of its send may be up): it goes when that handler returns.
    if (handling_ == 0) {
        qDeleteAll(controls);  // the tables' guarded pointers empty themselves
        return;
    }
    for (QWidget *control : controls) {
        control->hide();
        control->disconnect(this);
        control->setParent(nullptr);
        retired_.emplace_back(control);
    }
    PotTrackBars.fill(nullptr);
    SwitchControls.fill(nullptr);
    MultiSwitchBoxes.fill(nullptr);
    NameLabels.fill(nullptr);
    SwitchStateLabels.fill(nullptr);
    AssignBoxes.fill(nullptr);
    ReverseCheckBoxes.fill(nullptr);
    for (auto *table : {&MinButtons, &MaxButtons, &ClearButtons})
        table->fill(nullptr);
    DividerLine = nullptr;
}

void TformFXParameters::deleteRetired()
{
    for (const QPointer<QWidget> &control : std::exchange(retired_, {}))
        delete control.data();
}

void TformFXParameters::EnableDisableControls(bool enable)
{
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(enable);
    // Limits belong to assigned pots only, whatever the pedal's state.
    for (std::uint32_t k = 0; k < ctx_.fx.PotCount; ++k) {
        for (auto *table : {&MinButtons, &MaxButtons, &ClearButtons}) {
            if (QPushButton *button = (*table)[k])
                button->setEnabled(ctx_.fx.Assigned[k]);
        }
    }
}

void TformFXParameters::UpdateSwitchStateLabel(int k)
{
    if (k < 0 || k >= kMaxControls || !SwitchControls[k] || !SwitchStateLabels[k])
        return;
    const bool on = SwitchControls[k]->isChecked();
    SwitchStateLabels[k]->setText(ctx_.fx.SwitchOptionText[on ? 1 : 0][k]);
}
