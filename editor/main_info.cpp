// The "?" button: the selected effect's information page beside the parameter window.
#include "editor/main.h"

#include "editor/FXInfo.h"
#include "fx_parameters/FXParameters.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"
#include "ui_tformFXInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

void TformMain::btnGetFXInfoClick()
{
    tformFXInfo &info = *ctx_.formFXInfo;
    const MainUnit &main = ctx_.main;

    if (info.isVisible())
        info.close();
    // A hidden parameter window keeps its last place, which still counts.
    TformFXParameters &window = *ctx_.formFXParameters;
    const QRect parameters = window.frameGeometry();
    const std::vector<QPoint> at = keptOnScreen(
        {frameGeometry(), parameters,
         QRect(QPoint(parameters.x() + parameters.width(), parameters.y()), framed(info.size()))});
    moveFrame(*this, at[0]);
    moveFrame(window, at[1]);
    info.move(at[2]);
    info.show();
    info.setWindowTitle(main.SelectedEffectName);

    const QString folder =
        main.InfoPageFolder.isEmpty() ? QCoreApplication::applicationDirPath() : main.InfoPageFolder;
    // The display name as it stands: blanks and "+" are part of the file name.
    const QString path = QDir(folder).filePath(main.SelectedEffectName + QStringLiteral("-info.html"));
    QTextBrowser *browser = info.ui->WebBrowser1;
    if (!QFileInfo(path).isFile()) {
        // Another effect's page must not stand under this caption.
        browser->clear();
        throw protocol::EditorError(QStringLiteral("The information page was not found:\n") + QDir::toNativeSeparators(path));
    }
    const QUrl page = QUrl::fromLocalFile(path);
    if (browser->source() == page)
        browser->reload();
    else
        browser->setSource(page);
}
