#include "app/installation_settings.h"

#include "window_context/bounded_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

namespace {

// A handful of short lines: a larger file holds no settings of ours.
constexpr qint64 kSettingsFileLimit = 64 * 1024;

// Why a settings file was not read, or empty when it was.
QString whyNotRead(const QString &name, const BoundedFile &file)
{
    switch (file.outcome) {
    case BoundedFile::Outcome::Read:
        return QString();
    case BoundedFile::Outcome::TooLarge:
        return QStringLiteral("%1 holds %2 bytes, more than any settings file (at most %3)")
            .arg(name)
            .arg(file.size)
            .arg(limitText(kSettingsFileLimit));
    case BoundedFile::Outcome::NotAFile:
        return QStringLiteral("%1 is a folder, a device or a pipe, not a file").arg(name);
    case BoundedFile::Outcome::CannotOpen:
    case BoundedFile::Outcome::ReadFailed:
        break;
    }
    return file.failure(name);
}

}  // namespace

InstallationSettings InstallationSettings::load(const QString &iniPath)
{
    InstallationSettings settings;
    const QFileInfo there(iniPath);
    if (!there.exists() && !there.isSymLink())
        return settings;

    // The toolkit's INI reader takes a file by name and reads whatever is
    // there, a pipe or gigabytes alike: it reads a copy of the bytes read here.
    const QString name = QDir::toNativeSeparators(iniPath);
    const BoundedFile file = readBoundedFile(iniPath, kSettingsFileLimit);
    settings.notRead = whyNotRead(name, file);
    QTemporaryFile copy(QDir(QDir::tempPath()).filePath(QStringLiteral("KALVEN_Editor-XXXXXX.ini")));
    if (settings.notRead.isEmpty() && (!copy.open() || copy.write(file.bytes) != file.bytes.size() || !copy.flush()))
        settings.notRead = QStringLiteral("%1 could not be copied for reading: %2").arg(name, copy.errorString());
    if (!settings.notRead.isEmpty()) {
        settings.notRead += QStringLiteral("; the default settings are used");
        return settings;
    }

    QSettings ini(copy.fileName(), QSettings::IniFormat);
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
