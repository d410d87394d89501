#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// The bytes the editor sends to the pedal's bootloader, built independently of the editor.
namespace sim_test {

inline QByteArray addressField(std::uint32_t address)
{
    QByteArray field;
    for (int shift = 24; shift >= 0; shift -= 8)
        field.append(char(address >> shift));
    field.append(char(field[0] ^ field[1] ^ field[2] ^ field[3]));
    return field;
}

inline QByteArray dataBlock(const QByteArray &data)
{
    QByteArray block(1, char(data.size() - 1));
    block += data;
    char checksum = 0;
    for (const char c : block)
        checksum ^= c;
    return block + checksum;
}

// The resync before a run, to a bootloader that waits for a command: a command
// byte that is none, and its complement, which it refuses.
inline QByteArray resync()
{
    return QByteArray::fromHex("0AF5");
}

// What the editor sends for a whole image, one step (one answer) at a time.
inline std::vector<QByteArray> imageRun(const QByteArray &image, int revision)
{
    std::vector<QByteArray> steps{QByteArray::fromHex("43BC"), QByteArray::fromHex("FF00")};
    for (int at = 0; at < image.size(); at += 256) {
        steps.push_back(QByteArray::fromHex("31CE"));
        steps.push_back(addressField(0x08000000 + std::uint32_t(at)));
        steps.push_back(dataBlock(image.mid(at, 256)));
    }
    steps.push_back(QByteArray::fromHex("31CE"));
    steps.push_back(QByteArray::fromHex("0801FC00F5"));
    steps.push_back(dataBlock(QByteArray(1, char(revision)) + QByteArray(7, '\0')));
    steps.push_back(QByteArray::fromHex("21DE"));
    steps.push_back(QByteArray::fromHex("0800000008"));
    return steps;
}

}  // namespace sim_test
