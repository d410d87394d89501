#pragma once

#include <QString>

// Settings of the installation, from KALVEN_Editor.ini beside the executable.
// A missing file means the defaults; so does one that cannot be read, with
// the reason kept for the log.
struct InstallationSettings {
    enum class Backend { Ftdi, Simulated };

    Backend backend = Backend::Ftdi;
    QString traceFile;    // simulated pedal: wire trace, empty for none
    bool simulatedBootloader = false;  // the simulated pedal starts in its bootloader
    QString versionHost;  // host of the version check, empty for no check
    QString notRead;      // why a file there was not read, empty when it was or none is there

    static InstallationSettings load(const QString &iniPath);
    static QString defaultPath();  // beside the executable
};
