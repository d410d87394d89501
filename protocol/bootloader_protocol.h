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

// What one answer of the bootloader was.
enum class BootloaderAnswer { Ack, Refusal, Other, Silence };
// The answer as ReadReply gives it: two hex digits in firmware upgrade mode.
BootloaderAnswer bootloaderAnswer(const QString &reply);

// An answer read with a time limit. linkLost: the wait gave up before the
// limit, because the link failed or the editor is closing.
struct TimedReply {
    QString text;
    bool linkLost = false;
};
TimedReply ReadReplyWithin(PedalExchange::Session &session, int limitMs);

// A step the bootloader did not acknowledge; `step` names it for the user.
class BootloaderStepFailed : public std::runtime_error {
public:
    BootloaderStepFailed(const QString &step, BootloaderAnswer answer, bool linkLost)
        : std::runtime_error(step.toStdString()), step(step), answer(answer), linkLost(linkLost)
    {
    }
    QString step;
    BootloaderAnswer answer;
    bool linkLost;
};

// What the firmware window does at fixed points of a run. Any may be empty.
struct FirmwareRunSteps {
    std::function<void(const QString &)> addDirect;  // into the console's memo, no scroll
    std::function<void(int)> progressMaximum;
    std::function<void(int)> progressValue;
    // After the pause before Go; the run goes on when it returns.
    std::function<void()> beforeGo;
};

// What a run talks through: the held exchange, the unit's tables and the window's steps.
struct BootloaderLink {
    PedalExchange::Session &session;
    FirmwareUpgradeUnit &unit;
    const FirmwareRunSteps &steps;
};

// The counted busy loop after each image data byte (100001 rounds): a pause
// whose length depends on the processor.
void spinAfterDataByte();

QString ReadBootloaderReply(BootloaderLink &link, int limitMs = kAnswerLimitMs);

// Brings a bootloader that may be in the middle of a command, or was greeted
// already, back to waiting for a command: sends a command that does not exist,
// byte by byte, until a refusal proves it waits, or a time limit passes. Logs
// one line.
enum class Resync { Waiting, NoRefusal, LinkLost };
Resync ResyncBootloader(PedalExchange::Session &session);
std::uint8_t AddressChecksum(std::uint32_t address);
std::uint8_t ChunkChecksum(const FirmwareUpgradeUnit &unit, int i, std::uint8_t countByte);

// Each throws BootloaderStepFailed at the first answer that is not ACK.
void EraseFlash(BootloaderLink &link);
// whileItWaits runs inside the pause before the command's answer.
void SendWriteCommand(BootloaderLink &link, const QString &target, const std::function<void()> &whileItWaits = {});
void WriteFirmwareChunks(BootloaderLink &link);
void WriteHardwareRevision(BootloaderLink &link, int revision);
// The bootloader's rest between the last write and the go command.
void PauseBeforeGo();
void SendGoCommand(BootloaderLink &link);

// How a firmware run ended.
struct FirmwareRun {
    enum class End {
        Flashed,       // every step acknowledged; the pedal starts its new firmware
        NoBootloader,  // the resync before the erase got no refusal: nothing was erased
        StepFailed,    // a step was refused or unanswered; the bootloader waits for a command again
        GoUnanswered,  // everything written and acknowledged, but the go address's answer did not come:
                       // the jump may have been taken, so nothing more is sent
        LinkLost,      // the link failed or the editor is closing
    };
    End end = End::Flashed;
    QString step;  // the step that failed, for the user
};

// The whole firmware upgrade of the image in the unit (FirmwareName,
// HardwareRevision, FirmwareSize and FirmwareHex set): the chunks, the resync,
// the erase, every chunk, the hardware-revision record, the pause before Go,
// steps.beforeGo, then Go. An image or revision the bootloader cannot take
// raises EditorError before any byte is sent.
FirmwareRun UpgradeFirmware(PedalExchange::Session &session, FirmwareUpgradeUnit &unit,
                            const FirmwareRunSteps &steps);

}  // namespace protocol
