#pragma once

#include "protocol/firmware_chunks.h"
#include "protocol/pedal_exchange.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

// The editor's side of the pedal microcontroller's serial bootloader: every
// byte a write of its own, fixed pauses, and each answer checked. The first
// answer that is not ACK ends the run at once.
namespace protocol {

// How long an answer may take: the global erase of the whole flash can take
// seconds; every other step answers within milliseconds.
constexpr int kEraseAnswerLimitMs = 10000;
constexpr int kAnswerLimitMs = 1000;

// A step the bootloader did not acknowledge; `step` names it for the user.
class BootloaderStepFailed : public std::runtime_error {
public:
    explicit BootloaderStepFailed(const QString &step) : std::runtime_error(step.toStdString()), step(step) {}
    QString step;
};

// What a run talks through: the held exchange, the unit's tables, and the
// window's lines and progress bar.
struct BootloaderLink {
    PedalExchange::Session &session;
    FirmwareUpgradeUnit &unit;
    std::function<void(const QString &)> addDirect;  // into the console's memo, no scroll
    std::function<void(int)> progressMaximum;
    std::function<void(int)> progressValue;
};

// The counted busy loop after each image data byte (100001 rounds): a pause
// whose length depends on the processor.
void spinAfterDataByte();

QString ReadBootloaderReply(BootloaderLink &link, int limitMs = kAnswerLimitMs);
std::uint8_t AddressChecksum(std::uint32_t address);
std::uint8_t ChunkChecksum(const FirmwareUpgradeUnit &unit, int i, std::uint8_t countByte);

// Each throws BootloaderStepFailed at the first answer that is not ACK.
void EraseFlash(BootloaderLink &link);
void SendWriteCommand(BootloaderLink &link, const QString &target);
void WriteFirmwareChunks(BootloaderLink &link);
void WriteHardwareRevision(BootloaderLink &link, int revision);
void SendGoCommand(BootloaderLink &link);

}  // namespace protocol
