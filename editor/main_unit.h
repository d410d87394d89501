/*
 * Holds the main window's state: the pedal's serial number and mode flags, the effect that is
 * selected and the one on the pedal, the current category and the impulse-response image.
 * inImpulseResponseCategory compares CurrentCategory with the name at index 5 of CategoryNames, so
 * the test holds only when the display text matches exactly.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <array>

// State of the main window's unit, created once by the application.
struct MainUnit {
    static constexpr int kCategoryCount = 7;
    static constexpr int kImpulseResponseCategory = 5;
    static inline const std::array<QString, kCategoryCount> CategoryNames = {
        QStringLiteral("Gain"),    QStringLiteral("Modulation"),       QStringLiteral("Synthesis"),
        QStringLiteral("Filter"),  QStringLiteral("Dynamic"),          QStringLiteral("Impulse Response"),
        QStringLiteral("Other")};

    QString DeviceSerialNumber;
    bool FirmwareUpgradeMode = false;
    bool LiveRequest = false;
    bool EffectOnPedal = false;

    QString SelectedEffectName;
    QString PedalEffectName;
    QString CurrentCategory;
    QString IRProgramHex;
    QStringList ResourceLines;

    QString AppVersion;

    bool inImpulseResponseCategory() const
    {
        return CurrentCategory == CategoryNames[kImpulseResponseCategory];
    }
};
