// The effect catalogue's categories and the effect list of the main window,
// and the effect chosen there.
#include "editor/main.h"

#include "fx_parameters/FXParameters.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"
#include "window_context/resource_lines.h"
#include "ui_TformMain.h"

#include <QKeyEvent>

int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void TformMain::create_categories()
{
    for (int i = 0; i < MainUnit::kCategoryCount; ++i) {
        CategoryItems[i] = new QListWidgetItem(MainUnit::CategoryNames[i]);
        ui->lstCategory->addItem(CategoryItems[i]);
    }
    categoryClickHandlers_ = {&TformMain::lstGainClick,     &TformMain::lstModulationClick,
                              &TformMain::lstSynthesisClick, &TformMain::lstFilterClick,
                              &TformMain::lstDynamicClick,   &TformMain::lstIRClick,
                              &TformMain::lstOtherClick};
}

void TformMain::categoryItemClicked(const QListWidgetItem *item)
{
    for (int i = 0; i < MainUnit::kCategoryCount; ++i) {
        if (CategoryItems[i] == item && categoryClickHandlers_[i])
            (this->*categoryClickHandlers_[i])();
    }
}

void TformMain::categoryKeyPressed(QKeyEvent *event)
{
    QListWidget *list = ui->lstCategory;
    const int before = selectedRow(list);
    // The list's own keys move the highlight (arrows, Home, End, the page
    // keys, a letter), and Tab moves the keyboard on. A key the list leaves
    // ignored (Escape, a function key) still goes on to the window: the
    // toolkit hands an ignored key to the parent even when the filter that
    // delivered it here ends its way to the list.
    static_cast<QObject *>(list)->event(event);
    // Return and Space choose the current category, also where nothing
    // moved: when Tab has just reached the list, its first row is current
    // and none is selected.
    const int key = event->key();
    const bool choose = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (choose && list->currentItem()) {
        list->setCurrentItem(list->currentItem());  // selects it
        event->accept();
    }
    const int row = selectedRow(list);
    if (row < 0)
        return;
    // A choice runs the category's click; a highlight that only passes by
    // lists its effects, without the boxes a click shows.
    if (choose)
        guarded(ctx_.dialogs, [this, list, row] { categoryItemClicked(list->item(row)); });
    else if (row != before)
        guarded(ctx_.dialogs, [this, row] { listCategory(row); });
}

void TformMain::lstGainClick() { categoryClick(0); }
void TformMain::lstModulationClick() { categoryClick(1); }
void TformMain::lstSynthesisClick() { categoryClick(2); }
void TformMain::lstFilterClick() { categoryClick(3); }
void TformMain::lstDynamicClick() { categoryClick(4); }
void TformMain::lstIRClick() { categoryClick(5); }
void TformMain::lstOtherClick() { categoryClick(6); }

void TformMain::categoryClick(int index)
{
    listCategory(index);
    if (index == MainUnit::kImpulseResponseCategory) {
        ctx_.dialogs.message(QStringLiteral(
            "How to load an impulse response:\r\n"
            "1) Select an IR load algorithm in Impulse Response category\r\n"
            "2) Go to File and click Load IR, choose the desired WAV file\r\n"
            "3) Click UPLOAD SELECTED EFFECT button\r\n"
            "Works best with 48kHz sampling rate at a bitrate of 24 or 32 bit"));
    }
}

void TformMain::listCategory(int index)
{
    ui->lstEffects->clear();
    ctx_.LoadResourceLines(EffectResourceName(MainUnit::CategoryNames[index]));
    FillEffectList();
    ctx_.main.CurrentCategory = MainUnit::CategoryNames[index];
}

void TformMain::FillEffectList()
{
    ui->lstEffects->addItems(ctx_.main.ResourceLines);
}

void TformMain::effetto_cliccato()
{
    MainUnit &main = ctx_.main;
    const int row = selectedRow(ui->lstEffects);
    // A click that deselects the row selects no effect.
    if (row < 0)
        return;
    ctx_.PrintLog(QStringLiteral("efx index :") + QString::number(row));
    main.SelectedEffectName = ui->lstEffects->item(row)->text();
    ctx_.PrintLog(QStringLiteral("selected effect name: ") + main.SelectedEffectName);
    if (!main.SelectedEffectName.isEmpty())
        ui->btnGetFXInfo->setEnabled(true);

    // Not while the link is to the bootloader: the pedal that reported the
    // effect is not there to talk to.
    main.EffectOnPedal = main.SelectedEffectName == main.PedalEffectName && pedalCommandsAllowed();
    if (!main.EffectOnPedal) {
        ui->btnRequest->setEnabled(false);
        ui->btnAssign->setEnabled(false);
        ui->btnStoreSettingsOnPedal->setEnabled(false);
    }

    TformFXParameters &window = *ctx_.formFXParameters;
    if (window.isVisible())
        window.close();
    placeParameterWindow();
    window.show();
    // The arrow keys stay with the effect list, also where the platform
    // activates every window it shows.
    activateWindow();
    window.setWindowTitle(main.SelectedEffectName);
    sizeParameterWindow();

    if (main.EffectOnPedal)
        ui->btnRequest->setEnabled(true);
    menuLoadIR->setEnabled(main.inImpulseResponseCategory());
}

bool TformMain::move_up_or_down(int key)
{
    QListWidget *list = ui->lstEffects;
    const int row = selectedRow(list);
    if (key == Qt::Key_Up) {
        ctx_.PrintLog(QStringLiteral("arrow up pressed"));
        if (row >= 1)
            list->setCurrentRow(row - 1);
        return true;
    }
    if (key == Qt::Key_Down) {
        ctx_.PrintLog(QStringLiteral("arrow down pressed"));
        if (row < list->count() - 1)
            list->setCurrentRow(row + 1);
        return true;
    }
    return false;
}
