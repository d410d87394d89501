// The hidden test buttons and the Support item.
#include "editor/main.h"

#include "editor/editor_app.h"
#include "editor/handler_guard.h"
#include "protocol/effect_upload.h"
#include "protocol/text_lines.h"

#include <QFile>
#include <QFileInfo>

void TformMain::btnUploadFileClick()
{
    // One exchange at a time; a click during another is ignored.
    auto session = app_.exchange.begin();
    if (!session)
        return;

    const QString path = app_.dialogs.openFile(OpenDialog1Filter, OpenDialog1FilterIndex);
    std::optional<QString> text;
    if (!path.isEmpty()) {
        app_.exchange.showUsbErrors();
        app_.addToMemo(path);
        app_.addToMemo(QFileInfo(path).fileName());

        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EditorError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
        text = decodeText(file.readAll());
        app_.addToMemo(*text);
        app_.addToMemo(QString::number(text->size()));
    }
    protocol::UploadTestFile(
        *session, text,
        [this](int converted) {
            app_.addToMemo(QStringLiteral("num of bytes: ") + QString::number(converted));
            app_.addToMemo(QStringLiteral("write to device"));
        },
        [this](const QString &received) { app_.addToMemo(QStringLiteral("received: ") + received); });
}

void TformMain::btnTestClick()
{
    QString text = QStringLiteral("%1").arg(10, 8, 16, QLatin1Char('0')).toUpper();
    app_.PrintLog(text);
    if (text.size() > 2)
        text = text.right(2);
    app_.PrintLog(text);
}

void TformMain::menuSupportClick()
{
}
