#include "app/installation_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

InstallationSettings InstallationSettings::load(const QString &iniPath)
{
    InstallationSettings settings;
    if (!QFileInfo(iniPath).isReadable())
        return settings;

    QSettings ini(iniPath, QSettings::IniFormat);
    const QString backend = ini.value(QStringLiteral("usb/backend")).toString().trimmed();
    if (backend.compare(QLatin1String("simulated"), Qt::CaseInsensitive) == 0)
        settings.backend = Backend::Simulated;
    settings.traceFile = ini.value(QStringLiteral("simulated/trace_file")).toString().trimmed();
    settings.simulatedBootloader = ini.value(QStringLiteral("simulated/bootloader")).toBool();
    settings.versionHost = ini.value(QStringLiteral("version_check/host")).toString().trimmed();
    return settings;
}

QString InstallationSettings::defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KALVEN_Editor.ini"));
}
