#include "pedal_sim/simulated_pedal.h"

namespace sim {

namespace {

constexpr int kManufacturerWord = 81;
constexpr int kLastDescriptionWord = 103;
constexpr int kSerialHeaderWord = 104;
constexpr int kSerialWord = 105;
constexpr int kSerialWords = 8;
constexpr int kChecksumWord = 127;
constexpr char kTextEndMark = '$';  // the editor's dump looks for it after the manufacturer

// Two characters a word, high byte first; an odd text ends in a 0 byte.
// Returns the word after the text.
int putText(EepromImage &image, int firstWord, const QByteArray &text)
{
    for (int i = 0; i < text.size(); i += 2) {
        const auto high = std::uint8_t(text[i]);
        const auto low = i + 1 < text.size() ? std::uint8_t(text[i + 1]) : std::uint8_t(0);
        image[firstWord + i / 2] = std::uint16_t(high << 8 | low);
    }
    return firstWord + int(text.size() + 1) / 2;
}

// The chip's string pointer: byte length high, byte address low.
std::uint16_t stringPointer(int firstWord, int endWord)
{
    return std::uint16_t((endWord - firstWord) * 2 << 8 | (firstWord * 2 & 0xFF));
}

}  // namespace

EepromImage makeEepromImage(const QByteArray &manufacturer, const QByteArray &description,
                            const QByteArray &serialNumber)
{
    EepromImage image{};
    image[0] = 0x0000;  // chip configuration
    image[1] = 0x0403;  // vendor
    image[2] = 0x6015;  // product: FT230X
    image[3] = 0x1000;  // device release
    image[4] = 0x2D80;  // bus powered, 90 mA

    constexpr int textRoom = (kLastDescriptionWord - kManufacturerWord + 1) * 2;
    const QByteArray marked = manufacturer.left(textRoom - 1) + kTextEndMark;
    const int descriptionWord = putText(image, kManufacturerWord, marked);
    const int descriptionEnd =
        putText(image, descriptionWord,
                description.left((kLastDescriptionWord + 1 - descriptionWord) * 2));
    const QByteArray serial = serialNumber.left(kSerialWords * 2);
    putText(image, kSerialWord, serial);

    image[7] = stringPointer(kManufacturerWord, descriptionWord);
    image[8] = stringPointer(descriptionWord, descriptionEnd);
    image[9] = stringPointer(kSerialWord, kSerialWord + kSerialWords);
    image[kSerialHeaderWord] = std::uint16_t(0x0300 | (serial.size() * 2 + 2));  // USB string descriptor

    // The words sum to zero.
    std::uint16_t sum = 0;
    for (int i = 0; i < kChecksumWord; ++i)
        sum = std::uint16_t(sum + image[i]);
    image[kChecksumWord] = std::uint16_t(-sum);
    return image;
}

DeviceInfo defaultPedalDevice()
{
    const QByteArray serial = "KV230X01";
    const QByteArray description = "FT230X Basic UART";
    return {serial, description, makeEepromImage("KALVEN", description, serial)};
}

}  // namespace sim
