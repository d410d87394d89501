#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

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
    bool EffectOnPedal = false;
    // Live mode: repeated read requests; pots and switches then send nothing.
    bool LiveRequest = false;

    QString SelectedEffectName;
    QString PedalEffectName;
    QString CurrentCategory;
    QString IRProgramHex;
    QStringList ResourceLines;
    // The decoded reply of the last read request.
    std::vector<std::uint8_t> PedalData;

    QString AppVersion;

    bool inImpulseResponseCategory() const
    {
        return CurrentCategory == CategoryNames[kImpulseResponseCategory];
    }
};
