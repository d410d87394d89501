// The hidden test buttons and the Support item.
#include "editor/main.h"

#include "editor/editor_app.h"
#include "editor/handler_guard.h"
#include "protocol/hex_codec.h"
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
    if (!path.isEmpty()) {
        app_.exchange.showUsbErrors();
        app_.addToMemo(path);
        app_.addToMemo(QFileInfo(path).fileName());

        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EditorError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
        const QString text = decodeText(file.readAll());
        app_.addToMemo(text);
        app_.addToMemo(QString::number(text.size()));

        const qsizetype n = text.size() / 2;
        if (n > D2XXUnit::kBufferSize) {
            throw EditorError(QStringLiteral("The file holds %1 byte pairs; at most %2 fit the transmit buffer. "
                                             "Nothing was sent to the pedal.")
                                  .arg(n)
                                  .arg(D2XXUnit::kBufferSize));
        }
        // The whole pair count goes out, whatever the conversion stopped at.
        const int converted = session->writeHex(text, static_cast<int>(n));
        app_.addToMemo(QStringLiteral("num of bytes: ") + QString::number(converted));
        app_.addToMemo(QStringLiteral("write to device"));
    }

    if (!session->WaitForReply())
        return;
    std::uint32_t received = 0;
    do {
        PedalExchange::processPendingEvents();
        received = session->read();
        if (received >= 1) {
            // The whole receive buffer, older bytes and zeros included, and not a byte past it.
            const auto &buffer = session->inBuffer();
            const QByteArray bytes(reinterpret_cast<const char *>(buffer.data()),
                                   static_cast<qsizetype>(buffer.size()));
            app_.addToMemo(QStringLiteral("received: ") + eightBitText(bytes));
        }
    } while (received > 0);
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
