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
    quint32 PedalEffectNumber = 0;
    quint32 PedalEffectVersion = 0;
    quint32 PedalFirmwareVersion = 0;
    QString CurrentCategory;
    QString IRProgramHex;
    QString IRProgramEffect;  // the effect IRProgramHex was made for
    QStringList ResourceLines;
    // The decoded reply of the last read request.
    std::vector<std::uint8_t> PedalData;

    QString AppVersion;
    QString WebVersion;  // body of the last version reply with status 200

    QString InfoPageFolder;  // where the information pages are; empty: the executable's folder

    bool inImpulseResponseCategory() const
    {
        return CurrentCategory == CategoryNames[kImpulseResponseCategory];
    }
};
