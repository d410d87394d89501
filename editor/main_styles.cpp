// The documents folders made at start and the Look menu's styles.
#include "editor/main.h"

#include "protocol/integer_text.h"
#include "protocol/text_lines.h"
#include "window_context/bounded_file.h"
#include "window_context/documents_folder.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"
#include "window_context/resource_lines.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace {

constexpr int kLookItems = 7;  // style_7 is reached only through style.txt
// Room for a byte-order mark, blanks, a sign and any 32-bit number, even four
// bytes a character: a larger file holds no style number.
constexpr qint64 kStyleFileLimit = 64;
const QString StyleFileName = QStringLiteral("style.txt");

QString styleFilePath()
{
    return documents::path(documents::KalvenFolder, StyleFileName);
}

// Makes the folder, and its parents, unless a folder (or a link to one) is there.
void ensureFolder(DialogService &dialogs, const QString &folder, const QString &errorText)
{
    if (folder.isEmpty()) {
        dialogs.message(errorText + QStringLiteral("the documents folder could not be found"));
        return;
    }
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder))
        dialogs.message(errorText + QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(folder)));
}

// The application's style sheet from the style resource of that name; a name
// that finds no resource changes nothing.
void applyStyle(const QString &styleName)
{
    QByteArray sheet;
    try {
        sheet = LoadResourceBytes(styleName);
    } catch (const protocol::EditorError &) {
        return;
    }
    qApp->setStyleSheet(QString::fromUtf8(sheet));
}

}  // namespace

void TformMain::EnsureDocumentsFolder(const QString &name)
{
    ensureFolder(ctx_.dialogs, documents::path(name), QStringLiteral("Error creating folder: "));
}

void TformMain::EnsureDocumentsSubfolder(const QString &name, const QString &sub)
{
    ensureFolder(ctx_.dialogs, documents::path(name, sub), QStringLiteral("Error creating subfolder: "));
}

void TformMain::BuildLookMenu()
{
    for (int i = 0; i < kLookItems; ++i) {
        QAction *item = menuLook->addAction(QString::number(i));
        LookMenuItems[i] = item;
        connect(item, &QAction::triggered, this,
                [this, item] { guarded(ctx_.dialogs, [this, item] { menuLookClickItem(item); }); });
    }
}

void TformMain::menuLookClickItem(const QAction *sender)
{
    for (int n = 0; n < kLookItems; ++n) {
        if (LookMenuItems[n] != sender)
            continue;
        applyStyle(QStringLiteral("Style_") + QString::number(n));
        const QString path = styleFilePath();
        const QString error = path.isEmpty() ? QStringLiteral("The documents folder could not be found.")
                                             : documents::writeWhole(path, QByteArray::number(n));
        if (!error.isEmpty())
            throw protocol::EditorError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), error));
        return;
    }
}

void TformMain::LoadStyleSetting()
{
    const QString path = styleFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        applyStyle(QStringLiteral("Style_0"));
        return;
    }
    const BoundedFile file = readBoundedFile(path, kStyleFileLimit);
    if (file.outcome == BoundedFile::Outcome::CannotOpen) {
        applyStyle(QStringLiteral("Style_0"));
        return;
    }
    // A file larger than any style number was not read: it holds none.
    if (file.outcome == BoundedFile::Outcome::Read) {
        if (const auto n = protocol::parseInteger(protocol::decodeText(file.bytes))) {
            applyStyle(QStringLiteral("Style_") + QString::number(*n));
            return;
        }
    }
    // The program must start: style 0, and a word in the log once it exists.
    applyStyle(QStringLiteral("Style_0"));
    const QString why = file.outcome == BoundedFile::Outcome::ReadFailed ? QStringLiteral(" (%1)").arg(file.error)
                                                                         : QString();
    QTimer::singleShot(0, this, [this, path, why] {
        ctx_.PrintLog(QStringLiteral("%1 does not hold a style number%2; style 0 is used")
                          .arg(QDir::toNativeSeparators(path), why));
    });
}
