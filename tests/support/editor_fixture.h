#pragma once

#include "app/editor_app.h"
#include "editor/FXInfo.h"
#include "editor/PrintConsole.h"
#include "editor/main.h"
#include "firmware_upgrade/FirmwareUpgrade.h"
#include "fx_parameters/FXParameters.h"
#include "pedal_sim/simulated_pedal.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "ui_TformMain.h"
#include "ui_TformPrint.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A USB serial device on the bus that is not a pedal.
inline sim::DeviceInfo otherDevice()
{
    sim::DeviceInfo device = sim::defaultPedalDevice();
    device.serialNumber = "FT5XYZ";
    device.description = "USB <-> Serial Cable";
    return device;
}

// The real editor with its five windows, a simulated pedal on the bus and
// scripted dialogs. start() builds it, so a test can set up the bus and the
// installation settings first. A test that needs several editors one after
// the other makes a rig for each.
class EditorRig {
public:
    // Every rig gets a documents folder of its own.
    EditorRig()
    {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    }
    ~EditorRig() { stop(); }
    EditorRig(const EditorRig &) = delete;
    EditorRig &operator=(const EditorRig &) = delete;

    void start(InstallationSettings settings = {})
    {
        app = std::make_unique<EditorApp>(pedal, dialogs, std::move(settings));
        app->formMain->show();
    }

    void stop()
    {
        app.reset();
        qApp->setStyleSheet(QString());  // the style is the application's, not the editor's
    }

    // Runs the event loop until done() holds; false when it never did. The
    // bound only keeps a broken test from hanging.
    static bool waitUntil(const std::function<bool()> &done, int boundMs = 30000)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done()) {
            if (elapsed.elapsed() > boundMs)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

    QString documentsPath(const QString &relative = QString()) const
    {
        return QDir(home.path() + QStringLiteral("/Documents")).filePath(relative);
    }

    TformMain &main() const { return *app->formMain; }
    Ui::TformMain &ui() const { return *app->formMain->ui; }
    QStringList log() const { return app->formPrint->lines(); }

    // The small screen beside the desktop (see the test program's start), empty
    // where the platform has none.
    static QRect laptopArea()
    {
        for (const QScreen *screen : QGuiApplication::screens()) {
            if (screen->name() == QStringLiteral("Laptop"))
                return screen->availableGeometry();
        }
        return {};
    }

    void connectPedal()
    {
        main().menuConnect->trigger();
        dialogs.clear();
    }

    // A user's click at `point` of a top-level window: it reaches whatever
    // lies on top there, which must be `control` or a part of it.
    static void clickThrough(QWidget *window, QWidget *control, QPoint point)
    {
        QWidget *target = window->childAt(point);
        ASSERT_TRUE(control && (target == control || control->isAncestorOf(target)))
            << "what lies there: " << (target ? target->metaObject()->className() : "nothing");
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, point));
    }
    // At the middle of a control of the main window.
    void clickInMain(QWidget *control)
    {
        ASSERT_NE(control, nullptr);
        clickThrough(&main(), control, control->mapTo(&main(), control->rect().center()));
    }

    static void clickRow(QListWidget *list, int row)
    {
        QListWidgetItem *item = list->item(row);
        ASSERT_NE(item, nullptr);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    // Clicks a category, then an effect of it by name.
    void selectEffect(int category, const QString &name)
    {
        clickRow(ui().lstCategory, category);
        const QList<QListWidgetItem *> found = ui().lstEffects->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        clickRow(ui().lstEffects, ui().lstEffects->row(found.first()));
        dialogs.clear();
    }

    // A file for the editor to open, in the test's own folder.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }
    QString filePath(const QString &name) const { return home.filePath(name); }

    QTemporaryDir home;
    sim::SimulatedPedal pedal;
    ScriptedDialogs dialogs;
    std::unique_ptr<EditorApp> app;
};

class EditorTest : public ::testing::Test, public EditorRig {
protected:
    void TearDown() override { stop(); }
};
