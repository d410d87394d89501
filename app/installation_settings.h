#pragma once

#include <QString>

// Settings of the installation, from KALVEN_Editor.ini beside the executable.
// A missing or unreadable file means the defaults.
struct InstallationSettings {
    enum class Backend { Ftdi, Simulated };

    Backend backend = Backend::Ftdi;
    QString traceFile;    // simulated pedal: wire trace, empty for none
    bool simulatedBootloader = false;  // the simulated pedal starts in its bootloader
    QString versionHost;  // host of the version check, empty for no check

    static InstallationSettings load(const QString &iniPath);
    static QString defaultPath();  // beside the executable
};
