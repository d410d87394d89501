// Program entry: the installation settings choose the driver backend, then the
// five windows are made and the main window runs the event loop.
#include "app/driver_factory.h"
#include "app/editor_app.h"
#include "app/installation_settings.h"
#include "app/qt_dialog_service.h"
#include "editor/main.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KALVEN_Editor"));
    QApplication::setApplicationVersion(QStringLiteral(KALVEN_VERSION));

    const InstallationSettings settings = InstallationSettings::load(InstallationSettings::defaultPath());
    const std::unique_ptr<usb::Driver> driver = createDriver(settings);
    QtDialogService dialogs;
    EditorApp editor(*driver, dialogs, settings);
    editor.formMain->show();
    return QApplication::exec();
}
