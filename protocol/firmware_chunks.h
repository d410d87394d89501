#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace protocol {

constexpr int kChunkBytes = 256;
constexpr int kMaxChunks = 512;  // 131072 bytes: the pedal's whole flash

constexpr std::uint32_t kFlashStart = 0x08000000;             // where an image begins
constexpr std::uint32_t kRevisionRecordAddress = 0x0801FC00;  // the flash's last page
// An image must end before the hardware-revision record's page.
constexpr std::uint32_t kMaxImageBytes = kRevisionRecordAddress - kFlashStart;
// The bootloader writes whole 32-bit words.
constexpr std::uint32_t kWriteAlignment = 4;

// The firmware unit's state: the chosen image, its chunk tables and the
// address of the next Write Memory command. Kept until a new run overwrites it.
struct FirmwareUpgradeUnit {
    QString FirmwareName;
    std::int32_t HardwareRevision = 0;
    std::uint32_t FirmwareSize = 0;
    QString FirmwareHex;
    std::uint16_t LastChunkBytes = 0;
    std::uint16_t ChunkCount = 0;
    std::vector<QString> ChunkHex = std::vector<QString>(kMaxChunks);
    std::vector<std::array<std::uint8_t, kChunkBytes>> ChunkData =
        std::vector<std::array<std::uint8_t, kChunkBytes>>(kMaxChunks);
    std::uint32_t FlashAddress = 0;
};

// Fills LastChunkBytes, ChunkCount and the chunk tables from FirmwareSize and
// FirmwareHex, logging as it goes. An image that would reach the revision
// record's page, an empty one and one of a length the bootloader cannot write
// are refused (EditorError) before anything is filled.
void SplitFirmwareIntoChunks(FirmwareUpgradeUnit &unit, const std::function<void(const QString &)> &log);

// The byte count of chunk i: half the length of its hex text.
int chunkSize(const FirmwareUpgradeUnit &unit, int i);

}  // namespace protocol
