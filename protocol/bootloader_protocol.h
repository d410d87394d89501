#pragma once

#include "protocol/firmware_chunks.h"
#include "protocol/pedal_exchange.h"

#include <QString>

#include <cstdint>
#include <functional>

// The editor's side of the pedal microcontroller's serial bootloader: every
// byte a write of its own, fixed pauses, and each answer checked. The first
// answer that is not ACK ends the run at once.
namespace protocol {

// How long an answer may take. The global erase of the whole flash, which
// can take seconds, has a limit of its own.
constexpr int kAnswerLimitMs = 1000;

// What one answer of the bootloader was.
enum class BootloaderAnswer { Ack, Refusal, Other, Silence };
// The answer as ReadReply gives it: two hex digits in firmware upgrade mode.
BootloaderAnswer bootloaderAnswer(const QString &reply);

// An answer read with a time limit. linkLost: none came, and the driver
// said the device is gone (a Disconnect or the editor closing is no lost
// link, and neither is the limit passing).
struct TimedReply {
    QString text;
    bool linkLost = false;
};
TimedReply ReadReplyWithin(PedalExchange::Session &session, int limitMs);

// Brings a bootloader that may be in the middle of a command, or was greeted
// already, back to waiting for a command: sends a command that does not exist,
// byte by byte, until a refusal proves it waits, or a time limit passes. Logs
// one line. Sends nothing once the session has ended, or while the driver's
// queue query fails.
enum class Resync { Waiting, NoRefusal, LinkLost };
Resync ResyncBootloader(PedalExchange::Session &session);

std::uint8_t AddressChecksum(std::uint32_t address);
std::uint8_t ChunkChecksum(const FirmwareUpgradeUnit &unit, int i, std::uint8_t countByte);

// The counted busy loop after each image data byte (100001 rounds): a pause
// whose length depends on the processor.
void spinAfterDataByte();

// What the firmware window does at fixed points of a run. Any may be empty.
struct FirmwareRunSteps {
    std::function<void(const QString &)> addDirect;  // into the console's memo, no scroll
    std::function<void(int)> progressMaximum;
    std::function<void(int)> progressValue;
    // After the pause before Go; the run goes on when it returns.
    std::function<void()> beforeGo;
};

// How a firmware run ended: what is known of the flash and of the bootloader.
struct FirmwareRun {
    enum class End {
        Flashed,         // every step acknowledged; the pedal starts its new firmware
        NotErased,       // the bootloader stopped answering, or the link was lost, before the
                         // erase was sent: this run erased and wrote nothing
        StepFailed,      // a step was not acknowledged, and the bootloader refused the resync
                         // that followed: it waits for a command again
        PartlyWritten,   // a step after the erase failed and the bootloader no longer answers:
                         // the flash may be erased or only partly written
        GoNotTaken,      // everything written and acknowledged; the go command then failed and
                         // the bootloader no longer answers, so the jump was not taken
        GoUnconfirmed,   // all of Go sent, but its address got no acknowledgement nor refusal:
                         // the jump may have been taken, so nothing more is sent
    };
    End end = End::Flashed;
    QString step;  // the step that failed, for the user
    // How that step's answer failed: its text as read (the byte, when one came),
    // and whether the driver said the link is gone while waiting for it.
    QString received;
    bool linkLost = false;
};

// The whole firmware upgrade of the image in the unit (FirmwareName,
// HardwareRevision, FirmwareSize and FirmwareHex set): the chunks, the resync,
// the erase, every chunk, the hardware-revision record, the pause before Go,
// steps.beforeGo, then Go. An image or revision the bootloader cannot take
// raises EditorError before any byte is sent.
FirmwareRun UpgradeFirmware(PedalExchange::Session &session, FirmwareUpgradeUnit &unit,
                            const FirmwareRunSteps &steps);

}  // namespace protocol
