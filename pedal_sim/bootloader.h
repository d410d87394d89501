#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sim {

// The serial bootloader of the pedal's microcontroller: a medium-density part
// with 128 KB of flash from 0x08000000 in 1 KB pages. It is fed the host's
// bytes one at a time and returns what it answers to each.
//
// It waits for the sync byte 0x7F first, then takes commands as a command byte
// and its complement; a later sync byte in place of a command is refused. A
// command waits for all of its bytes, whatever they are. Only the flash is
// emulated: an address anywhere else is refused, as are a bad complement, a
// bad checksum, an unknown command and a write whose length is not a multiple
// of four bytes.
//
// Steps, for the scripted faults: every ACK or NACK the bootloader gives is one
// step, numbered from 1 since the last restart; the answer to the sync byte is
// step 1. Data sent after an ACK (the lists of Get, Get Version and Get ID, the
// bytes of Read Memory) belongs to that ACK's step.
class Bootloader {
public:
    static constexpr std::uint32_t kFlashStart = 0x08000000;
    static constexpr std::uint32_t kFlashSize = 128 * 1024;
    static constexpr std::uint32_t kPageSize = 1024;

    enum class Fault {
        nack,        // NACK instead of the answer; the command ends without its effect
        silence,     // the answer (and its data) is lost on the line; the step takes effect
        otherByte,   // the answer comes as kOtherByte; the step takes effect
        dropOffBus,  // the device vanishes before it answers; the step has no effect
        leave        // the chip resets into its firmware before it answers; the step has no effect
    };
    // Neither ACK nor NACK.
    static constexpr std::uint8_t kOtherByte = 0x00;

    Bootloader();

    // The chip restarts into its bootloader: it waits for the sync byte again.
    // The flash, the sync answer and the faults not yet met stay.
    void restart();

    QByteArray feed(std::uint8_t byte);

    // The answer to the sync byte; only the ACK 0x79 lets commands follow.
    // nullopt: no answer.
    void setSyncAnswer(std::optional<std::uint8_t> answer) { syncAnswer_ = answer; }
    void failAt(int step, Fault fault) { faults_[step] = fault; }

    bool droppedOffBus() const { return dropped_; }
    // Set once Go was acknowledged: the firmware runs, the bootloader takes no more bytes.
    std::optional<std::uint32_t> goAddress() const { return goAddress_; }
    // After Go or a leave fault: the bootloader takes no more bytes.
    bool runsFirmware() const { return goAddress_.has_value() || left_; }
    QByteArray flash(std::uint32_t address = kFlashStart, std::uint32_t length = kFlashSize) const;

private:
    using Handler = void (Bootloader::*)();

    static Handler handlerFor(std::uint8_t command);
    void takeCommandByte(std::uint8_t byte);
    std::optional<Fault> nextStep();
    bool acknowledge(const QByteArray &data = {});
    void refuse();
    void leaveOrDrop(Fault fault);
    void endCommand();
    bool checkedAddress(std::uint32_t extent, std::uint32_t &address) const;

    void get();
    void getVersion();
    void getId();
    void readMemory();
    void go();
    void writeMemory();
    void erase();

    std::vector<std::uint8_t> flash_;
    std::optional<std::uint8_t> syncAnswer_;
    std::map<int, Fault> faults_;

    bool synced_ = false;
    bool dropped_ = false;
    bool left_ = false;
    std::optional<std::uint32_t> goAddress_;
    int steps_ = 0;
    QByteArray commandFrame_;  // the command byte and its complement
    Handler handler_ = nullptr;
    QByteArray args_;  // what the command received after its own ACK
    QByteArray out_;   // the answer to the byte being fed
};

}  // namespace sim
