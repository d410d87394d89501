#include "app/qt_dialog_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

QString caption()
{
    return QStringLiteral("KALVEN Editor");
}

}  // namespace

void QtDialogService::message(const QString &text)
{
    QMessageBox::information(dialogParent(), caption(), text);
}

namespace {

// A box closed without a button is neither answer. Without a default of its
// own the box chooses one.
DialogService::Answer ask(const QString &text, QMessageBox::StandardButton byDefault = QMessageBox::NoButton)
{
    QMessageBox box(QMessageBox::Question, caption(), text, QMessageBox::Yes | QMessageBox::No,
                    dialogParent());
    if (byDefault != QMessageBox::NoButton)
        box.setDefaultButton(byDefault);
    box.setEscapeButton(static_cast<QAbstractButton *>(nullptr));
    const int result = box.exec();
    if (result == QMessageBox::Yes)
        return DialogService::Answer::Yes;
    if (result == QMessageBox::No)
        return DialogService::Answer::No;
    return DialogService::Answer::Closed;
}

}  // namespace

DialogService::Answer QtDialogService::confirm(const QString &text)
{
    return ask(text);
}

DialogService::Answer QtDialogService::confirmDefaultNo(const QString &text)
{
    return ask(text, QMessageBox::No);
}

void QtDialogService::error(const QString &text)
{
    QMessageBox::critical(dialogParent(), caption(), text);
}

QString QtDialogService::openFile(const QString &filter, int filterIndex)
{
    // "Name (*.ext)|*.ext|..." pairs become Qt's ";;"-separated filters.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts.at(i);
    QString selected = filters.value(filterIndex - 1);
    return QFileDialog::getOpenFileName(dialogParent(), QString(), QString(),
                                        filters.join(QStringLiteral(";;")), &selected);
}
