// The hidden test buttons and the Support item.
#include "editor/main.h"

#include "protocol/effect_upload.h"
#include "protocol/text_lines.h"
#include "window_context/bounded_file.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"

#include <QFileInfo>

// Asks for a file and logs its path, name, decoded text and length to the memo, then hands the
// text to UploadTestFile under the held session; when the dialog is cancelled, text stays unset
// and only the session is used.
void TformMain::btnUploadFileClick()
{
    // One exchange at a time; a click during another is ignored.
    auto session = ctx_.exchange.begin();
    // Another exchange holds the pedal, so the click is dropped without any message.
    if (!session)
        return;

    const QString path = ctx_.dialogs.openFile(OpenDialog1Filter, OpenDialog1FilterIndex);
    std::optional<QString> text;
    if (!path.isEmpty()) {
        ctx_.exchange.showUsbErrors();
        ctx_.addToMemo(path);
        ctx_.addToMemo(QFileInfo(path).fileName());

        // The read is bounded, so an oversized file is refused before anything goes to the pedal.
        const BoundedFile file = readBoundedFile(path, protocol::kTestFileLimit);
        if (file.outcome == BoundedFile::Outcome::TooLarge) {
            throw protocol::EditorError(QStringLiteral("The file holds %1 bytes, more than a text of %2 byte pairs can "
                                                       "take (at most %3 bytes). Nothing was sent to the pedal.")
                                            .arg(file.size)
                                            .arg(D2XXUnit::kBufferSize)
                                            .arg(protocol::kTestFileLimit));
        }
        // Every other outcome that is not a full read throws the failure text that the file result
        // gives for this path.
        if (file.outcome != BoundedFile::Outcome::Read)
            throw protocol::EditorError(file.failure(path));
        text = protocol::decodeText(file.bytes);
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
    // Formats 10 as eight uppercase hex digits, "0000000A", logs that, then keeps only the last
    // two, "0A", and logs those.
    QString text = QStringLiteral("%1").arg(10, 8, 16, QLatin1Char('0')).toUpper();
    ctx_.PrintLog(text);
    if (text.size() > 2)
        text = text.right(2);
    ctx_.PrintLog(text);
}

void TformMain::menuSupportClick()
{
}
