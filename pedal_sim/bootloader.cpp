/*
 * Emulates the chip's serial bootloader one host byte at a time. feed ignores everything until the
 * sync byte. After it, takeCommandByte pairs a command byte with its complement, stores the
 * matching member-function handler in handler_ and calls it at once to acknowledge the command.
 * Each later byte is appended to args_ and the same handler runs again, deciding from args_.size()
 * whether it must wait, refuse or act. Every ACK and NACK passes through acknowledge or refuse,
 * which count the step and apply any scripted fault. Answer bytes gather in out_; endCommand
 * clears handler_, so the next byte is read as a command again.
 */
#include "pedal_sim/bootloader.h"

#include "protocol/bootloader_bytes.h"

#include <algorithm>

namespace sim {

namespace {

using namespace protocol::bootloader;

constexpr std::uint8_t kVersion = 0x22;           // bootloader 2.2
constexpr std::uint8_t kOptionBytes[] = {0x00, 0x00};
constexpr std::uint16_t kProductId = 0x0410;      // medium density: 128 KB, 1 KB pages
constexpr int kAddressBytes = 4;
constexpr std::uint32_t kWriteAlignment = 4;  // a write is whole 32-bit words
constexpr std::uint8_t kErased = 0xFF;

// The commands the Get reply lists, in this order. Each is one byte, so sizeof gives their count.
const std::uint8_t kCommands[] = {kGet, kGetVersion, kGetId, kReadMemory, kGo, kWriteMemory, kEraseMemory};

// No bounds check: callers must pass only indexes of bytes already received.
std::uint8_t at(const QByteArray &bytes, int index)
{
    return std::uint8_t(bytes[index]);
}

// Gives 0 when count is 0. For example, 0x08 0x00 0x10 0x00 gives 0x18.
std::uint8_t xorOf(const QByteArray &bytes, int from, int count)
{
    std::uint8_t x = 0;
    for (int i = from; i < from + count; ++i)
        x ^= at(bytes, i);
    return x;
}

}  // namespace

// Flash starts fully erased, and the default ACK sync answer lets the first sync byte open the
// session.
Bootloader::Bootloader() : flash_(kFlashSize, kErased), syncAnswer_(kAck) {}

void Bootloader::restart()
{
    synced_ = false;
    dropped_ = false;
    left_ = false;
    goAddress_.reset();
    // Steps count from 0 again, so a pending fault keyed to step 5 is met at the fifth answer
    // after this restart.
    steps_ = 0;
    commandFrame_.clear();
    handler_ = nullptr;
    args_.clear();
}

QByteArray Bootloader::flash(std::uint32_t address, std::uint32_t length) const
{
    // Comparing the offset with > lets the address one past the end through; it yields an empty
    // array because length is clamped to 0.
    if (address < kFlashStart || address - kFlashStart > kFlashSize)
        return {};
    const std::uint32_t from = address - kFlashStart;
    // Clamped to the end of flash: flash(0x0801FFFE, 16) returns only 2 bytes.
    length = std::min(length, kFlashSize - from);
    return QByteArray(reinterpret_cast<const char *>(flash_.data() + from), qsizetype(length));
}

QByteArray Bootloader::feed(std::uint8_t byte)
{
    // Cleared on every byte, so the returned answer belongs only to the byte just fed.
    out_.clear();
    // A dropped device or a running firmware answers nothing and keeps its state.
    if (dropped_ || runsFirmware())
        return {};

    if (!synced_) {
        // Anything before the sync byte is line noise to it.
        if (byte != kSync)
            return {};
        if (syncAnswer_ == kAck) {
            // Goes through acknowledge so faults apply: silence and otherByte still sync, while
            // nack, drop and leave do not.
            synced_ = acknowledge();
        } else {
            // A configured non-ACK answer, or none, still uses up a step but never syncs.
            nextStep();
            if (syncAnswer_)
                out_.append(char(*syncAnswer_));
        }
        return out_;
    }

    // A command is in progress: its handler sees the new byte at the end of args_.
    if (handler_) {
        args_.append(char(byte));
        (this->*handler_)();
    } else {
        takeCommandByte(byte);
    }
    return out_;
}

Bootloader::Handler Bootloader::handlerFor(std::uint8_t command)
{
    switch (command) {
    case kGet: return &Bootloader::get;
    case kGetVersion: return &Bootloader::getVersion;
    case kGetId: return &Bootloader::getId;
    case kReadMemory: return &Bootloader::readMemory;
    case kGo: return &Bootloader::go;
    case kWriteMemory: return &Bootloader::writeMemory;
    case kEraseMemory: return &Bootloader::erase;
    // An unknown command has no handler and is refused in takeCommandByte.
    default: return nullptr;
    }
}

// The command is acknowledged by its own handler, called with no arguments yet.
void Bootloader::takeCommandByte(std::uint8_t byte)
{
    // A sync byte that finds it awake already is refused at once.
    if (byte == kSync && commandFrame_.isEmpty()) {
        refuse();
        return;
    }
    commandFrame_.append(char(byte));
    if (commandFrame_.size() < 2)
        return;
    const std::uint8_t command = at(commandFrame_, 0);
    const std::uint8_t complement = at(commandFrame_, 1);
    // Cleared before checking, so a refused pair leaves no byte behind for the next command.
    commandFrame_.clear();
    const Handler handler = handlerFor(command);
    // Both a wrong complement and an unknown command give a NACK and leave the bootloader waiting
    // for a new command.
    if (complement != protocol::bootloader::complement(command) || !handler) {
        refuse();
        return;
    }
    // The handler is set before the call. If the command's own ACK fails, acknowledge calls
    // endCommand, which clears it again.
    handler_ = handler;
    args_.clear();
    (this->*handler_)();
}

// Every answer is a step; a scripted fault is met once.
std::optional<Bootloader::Fault> Bootloader::nextStep()
{
    ++steps_;
    const auto found = faults_.find(steps_);
    if (found == faults_.end())
        return std::nullopt;
    const Fault fault = found->second;
    // Erased so that the fault is met only once.
    faults_.erase(found);
    return fault;
}

// A step the bootloader answers with ACK (and data). False when a fault turned
// it into a refusal or dropped the device: the command must not take effect.
bool Bootloader::acknowledge(const QByteArray &data)
{
    const auto fault = nextStep();
    if (!fault) {
        out_.append(char(kAck));
        out_.append(data);
        return true;
    }
    // Nothing is sent, but true lets the handler apply the command's effect.
    if (*fault == Fault::silence)
        return true;
    if (*fault == Fault::otherByte) {
        out_.append(char(kOtherByte));
        return true;
    }
    if (*fault == Fault::nack)
        out_.append(char(kNack));
    else
        leaveOrDrop(*fault);
    // After a NACK, drop or leave, the command is over. A drop or leave also makes feed ignore
    // every later byte.
    endCommand();
    return false;
}

void Bootloader::refuse()
{
    const auto fault = nextStep();
    // With a silence fault this branch sends nothing, since leaveOrDrop changes no state for it.
    if (!fault || *fault == Fault::nack)
        out_.append(char(kNack));
    else if (*fault == Fault::otherByte)
        out_.append(char(kOtherByte));
    else
        leaveOrDrop(*fault);
    endCommand();
}

void Bootloader::leaveOrDrop(Fault fault)
{
    if (fault == Fault::dropOffBus)
        dropped_ = true;
    else if (fault == Fault::leave)
        left_ = true;
}

void Bootloader::endCommand()
{
    handler_ = nullptr;
    args_.clear();
}

// The address field in args_: four bytes, most significant first, and their XOR.
// Good when the checksum holds and [address, address + extent) lies in the flash.
bool Bootloader::checkedAddress(std::uint32_t extent, std::uint32_t &address) const
{
    address = 0;
    // Big-endian: 08 00 10 00 with checksum 18 gives 0x08001000.
    for (int i = 0; i < kAddressBytes; ++i)
        address = address << 8 | at(args_, i);
    if (xorOf(args_, 0, kAddressBytes) != at(args_, kAddressBytes))
        return false;
    // The offset is checked first so the unsigned subtraction in the extent test cannot wrap.
    // Comparing the extent against the room left avoids overflowing address + extent.
    return address >= kFlashStart && address - kFlashStart < kFlashSize
           && extent <= kFlashSize - (address - kFlashStart);
}

// The commands.

void Bootloader::get()
{
    QByteArray list;
    // Seven commands plus the version byte make 8 bytes, sent as 7.
    list.append(char(sizeof kCommands));  // bytes that follow, less one
    list.append(char(kVersion));
    for (const std::uint8_t command : kCommands)
        list.append(char(command));
    // The second ACK closes the reply. It is skipped when a fault stopped the first one.
    if (acknowledge(list))
        acknowledge();
    endCommand();
}

void Bootloader::getVersion()
{
    QByteArray version(1, char(kVersion));
    for (const std::uint8_t option : kOptionBytes)
        version.append(char(option));
    if (acknowledge(version))
        acknowledge();
    endCommand();
}

void Bootloader::getId()
{
    QByteArray id;
    id.append(char(1));  // two ID bytes follow
    id.append(char(kProductId >> 8));
    id.append(char(kProductId & 0xFF));
    if (acknowledge(id))
        acknowledge();
    endCommand();
}

void Bootloader::readMemory()
{
    std::uint32_t address = 0;
    // The stage is read from the number of argument bytes. At 6 bytes the count byte has arrived
    // without its complement, so the default case waits.
    switch (args_.size()) {
    case 0:
        acknowledge();
        return;
    case kAddressBytes + 1:
        // This stage checks the address alone; the full extent is checked once the count is known.
        if (!checkedAddress(1, address))
            refuse();
        else
            acknowledge();
        return;
    case kAddressBytes + 3: {
        const std::uint8_t count = at(args_, kAddressBytes + 1);
        // Count N asks for N + 1 bytes: 0xFF reads 256 bytes, which must all lie in flash.
        if (at(args_, kAddressBytes + 2) != complement(count) || !checkedAddress(count + 1u, address)) {
            refuse();
            return;
        }
        // The data follows the ACK within the same step, so a silence fault also loses the data.
        acknowledge(flash(address, count + 1u));
        endCommand();
        return;
    }
    default:
        return;
    }
}

void Bootloader::go()
{
    std::uint32_t address = 0;
    if (args_.isEmpty()) {
        acknowledge();
        return;
    }
    // Waits until all four address bytes and their checksum are in.
    if (args_.size() < kAddressBytes + 1)
        return;
    if (!checkedAddress(1, address)) {
        refuse();
        return;
    }
    // Only an acknowledged Go starts the firmware; a silence fault still starts it.
    if (acknowledge())
        goAddress_ = address;
    endCommand();
}

void Bootloader::writeMemory()
{
    std::uint32_t address = 0;
    if (args_.isEmpty()) {
        acknowledge();
        return;
    }
    if (args_.size() == kAddressBytes + 1) {
        if (!checkedAddress(1, address))
            refuse();
        else
            acknowledge();
        return;
    }
    const int countAt = kAddressBytes + 1;
    // Waits for the count byte.
    if (args_.size() <= countAt)
        return;
    // The length runs from 1 to 256 bytes. The full frame is the count byte, the data and a
    // checksum.
    const int length = at(args_, countAt) + 1;
    if (args_.size() < countAt + 1 + length + 1)
        return;
    // The checksum covers the count byte as well as the data.
    const bool checksumGood = xorOf(args_, countAt, 1 + length) == at(args_, countAt + 1 + length);
    // Count 3 gives 4 bytes and is accepted; count 4 gives 5 bytes and is refused.
    if (!checksumGood || length % kWriteAlignment != 0 || !checkedAddress(std::uint32_t(length), address)) {
        refuse();
        return;
    }
    if (acknowledge()) {
        // Flash programming only clears bits.
        for (int i = 0; i < length; ++i)
            flash_[address - kFlashStart + std::uint32_t(i)] &= at(args_, countAt + 1 + i);
    }
    endCommand();
}

void Bootloader::erase()
{
    if (args_.isEmpty()) {
        acknowledge();
        return;
    }
    // A global erase is the special first byte followed by a fixed checksum byte.
    if (at(args_, 0) == kGlobalErase) {
        if (args_.size() < 2)
            return;
        if (at(args_, 1) != kGlobalEraseChecksum) {
            refuse();
            return;
        }
        if (acknowledge())
            std::fill(flash_.begin(), flash_.end(), kErased);
        endCommand();
        return;
    }

    // N + 1 page numbers follow, then a checksum over the count and the pages.
    const int pages = at(args_, 0) + 1;
    if (args_.size() < 1 + pages + 1)
        return;
    const bool checksumGood = xorOf(args_, 0, 1 + pages) == at(args_, 1 + pages);
    const bool pagesExist = std::all_of(args_.begin() + 1, args_.begin() + 1 + pages, [](char page) {
        // Pages 0 to 127 exist. A repeated page is simply erased again.
        return std::uint8_t(page) < kFlashSize / kPageSize;
    });
    if (!checksumGood || !pagesExist) {
        refuse();
        return;
    }
    if (acknowledge()) {
        for (int i = 1; i <= pages; ++i) {
            // Page 5, for example, covers bytes 5120 to 6143 of flash_.
            const auto first = flash_.begin() + std::ptrdiff_t(at(args_, i) * kPageSize);
            std::fill(first, first + kPageSize, kErased);
        }
    }
    endCommand();
}

}  // namespace sim
