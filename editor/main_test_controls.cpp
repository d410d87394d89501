// The hidden test buttons and the Support item.
#include "editor/main.h"

#include "protocol/effect_upload.h"
#include "protocol/text_lines.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"

#include <QFile>
#include <QFileInfo>

void TformMain::btnUploadFileClick()
{
    // One exchange at a time; a click during another is ignored.
    auto session = ctx_.exchange.begin();
    if (!session)
        return;

    const QString path = ctx_.dialogs.openFile(OpenDialog1Filter, OpenDialog1FilterIndex);
    std::optional<QString> text;
    if (!path.isEmpty()) {
        ctx_.exchange.showUsbErrors();
        ctx_.addToMemo(path);
        ctx_.addToMemo(QFileInfo(path).fileName());

        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw protocol::EditorError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
        text = protocol::decodeText(file.readAll());
        ctx_.addToMemo(*text);
        ctx_.addToMemo(QString::number(text->size()));
    }
    protocol::UploadTestFile(
        *session, text,
        [this](int converted) {
            ctx_.addToMemo(QStringLiteral("num of bytes: ") + QString::number(converted));
            ctx_.addToMemo(QStringLiteral("write to device"));
        },
        [this](const QString &received) { ctx_.addToMemo(QStringLiteral("received: ") + received); });
}

void TformMain::btnTestClick()
{
    QString text = QStringLiteral("%1").arg(10, 8, 16, QLatin1Char('0')).toUpper();
    ctx_.PrintLog(text);
    if (text.size() > 2)
        text = text.right(2);
    ctx_.PrintLog(text);
}

void TformMain::menuSupportClick()
{
}
