/*
 * Puts the editor's dialog requests on Qt's standard message boxes and file dialog, each parented
 * to the active window and titled with the editor's name.
 */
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

// Return presses the default the editor asks for; Escape and the window's
// close button answer No, which starts nothing.
DialogService::Answer QtDialogService::confirm(const QString &text, Answer byDefault)
{
    QMessageBox box(QMessageBox::Question, caption(), text, QMessageBox::Yes | QMessageBox::No,
                    dialogParent());
    box.setDefaultButton(byDefault == Answer::No ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    const int result = box.exec();
    // exec returns the pressed button; any result other than Yes or No is reported as Closed.
    if (result == QMessageBox::Yes)
        return Answer::Yes;
    if (result == QMessageBox::No)
        return Answer::No;
    return Answer::Closed;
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
    // Only the names, at even positions, are kept; a trailing part with no partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts.at(i);
    // filterIndex counts from one. Zero or an index past the list gives an empty string through
    // value(), leaving Qt's own choice. "Wave (*.wav)|*.wav|All (*.*)|*.*" with index 2 preselects
    // "All (*.*)".
    QString selected = filters.value(filterIndex - 1);
    return QFileDialog::getOpenFileName(dialogParent(), QString(), QString(),
                                        filters.join(QStringLiteral(";;")), &selected);
}
