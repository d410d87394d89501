#pragma once

#include <cstdint>

// The bytes of the pedal microcontroller's serial bootloader. A command goes
// out as its byte and the byte's complement; the bootloader answers each step
// with one byte.
namespace protocol::bootloader {

constexpr std::uint8_t kSync = 0x7F;  // wakes it once; afterwards it is refused as a command
constexpr std::uint8_t kAck = 0x79;
constexpr std::uint8_t kNack = 0x1F;

constexpr std::uint8_t kGet = 0x00;          // version and the commands it knows
constexpr std::uint8_t kGetVersion = 0x01;   // version and two option bytes
constexpr std::uint8_t kGetId = 0x02;        // product ID
constexpr std::uint8_t kReadMemory = 0x11;   // address, then count N-1 and its complement
constexpr std::uint8_t kGo = 0x21;           // address: jump there
constexpr std::uint8_t kWriteMemory = 0x31;  // address, then count N-1, N bytes, checksum
constexpr std::uint8_t kEraseMemory = 0x43;  // 0xFF 0x00 (all), or count N-1, N pages, checksum

// The erase argument for every page, and its checksum.
constexpr std::uint8_t kGlobalErase = 0xFF;
constexpr std::uint8_t kGlobalEraseChecksum = 0x00;

// No command uses it. As the first byte of an unfinished command's count it
// asks for few bytes, and those can never check out, so the command ends in a
// refusal soon.
constexpr std::uint8_t kNoCommand = 0x0A;

constexpr std::uint8_t complement(std::uint8_t command)
{
    return std::uint8_t(~command);
}

}  // namespace protocol::bootloader
