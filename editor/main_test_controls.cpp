// The hidden test buttons and the Support item.
#include "editor/main.h"

#include "protocol/hex_codec.h"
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
    if (!path.isEmpty()) {
        ctx_.exchange.showUsbErrors();
        ctx_.addToMemo(path);
        ctx_.addToMemo(QFileInfo(path).fileName());

        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EditorError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
        const QString text = decodeText(file.readAll());
        ctx_.addToMemo(text);
        ctx_.addToMemo(QString::number(text.size()));

        const qsizetype n = text.size() / 2;
        if (n > D2XXUnit::kBufferSize) {
            throw EditorError(QStringLiteral("The file holds %1 byte pairs; at most %2 fit the transmit buffer. "
                                             "Nothing was sent to the pedal.")
                                  .arg(n)
                                  .arg(D2XXUnit::kBufferSize));
        }
        // The whole pair count goes out, whatever the conversion stopped at.
        const int converted = session->writeHex(text, static_cast<int>(n));
        ctx_.addToMemo(QStringLiteral("num of bytes: ") + QString::number(converted));
        ctx_.addToMemo(QStringLiteral("write to device"));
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
            ctx_.addToMemo(QStringLiteral("received: ") + eightBitText(bytes));
        }
    } while (received > 0);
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
