// The documents folders made at start and the Look menu's styles.
#include "editor/main.h"

#include "protocol/integer_text.h"
#include "protocol/text_lines.h"
#include "window_context/documents_folder.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"
#include "window_context/resource_lines.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace {

constexpr int kLookItems = 7;  // style_7 is reached only through style.txt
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
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        applyStyle(QStringLiteral("Style_0"));
        return;
    }
    const QString text = protocol::decodeText(file.readAll());
    if (const auto n = protocol::parseInteger(text)) {
        applyStyle(QStringLiteral("Style_") + QString::number(*n));
        return;
    }
    // The program must start: style 0, and a word in the log once it exists.
    applyStyle(QStringLiteral("Style_0"));
    QTimer::singleShot(0, this, [this, path] {
        ctx_.PrintLog(QStringLiteral("%1 does not hold a style number; style 0 is used")
                          .arg(QDir::toNativeSeparators(path)));
    });
}
