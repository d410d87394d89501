/*
 * Greets the bootloader with a sync byte, falling back to a resync when no acknowledgement comes.
 * Dumps the USB chip's EEPROM as two characters per word, then the strings found in its string
 * area. The greeting needs a Session; the dump uses the exchange directly.
 */
#include "protocol/pedal_connection.h"

#include "protocol/bootloader_bytes.h"
#include "protocol/hex_codec.h"

namespace protocol {

namespace {

const QString EepromTextEndMark = QStringLiteral("$");
constexpr std::uint32_t kEepromWords = 128;
constexpr std::uint32_t kManufacturerStart = 81;
constexpr std::uint32_t kManufacturerGiveUp = 126;
constexpr std::uint32_t kDescriptionEnd = 103;
constexpr std::uint32_t kSerialStart = 105;
constexpr std::uint32_t kSerialEnd = 112;

}  // namespace

BootloaderGreeting GreetBootloader(PedalExchange::Session &session)
{
    session.purgeRx();  // a byte left from before is no answer to this sync
    session.write(QByteArray(1, static_cast<char>(bootloader::kSync)));
    // A bootloader answers at once; a silent one must not hold Connect for ever.
    const TimedReply reply = ReadReplyWithin(session, kAnswerLimitMs);
    BootloaderGreeting greeting;
    greeting.received = reply.text;
    greeting.answer = bootloaderAnswer(reply.text);
    greeting.ready = greeting.answer == BootloaderAnswer::Ack;
    if (!greeting.ready)
        greeting.ready = ResyncBootloader(session) == Resync::Waiting;
    // Marks the link's peer as the bootloader, so later pedal sessions and short sends are refused
    // until Disconnect.
    if (greeting.ready)
        session.greeted();
    return greeting;
}

QStringList ReadEepromInfo(PedalExchange &exchange)
{
    // A word's two characters: its high byte, then its low byte.
    auto wordText = [&exchange](std::uint32_t offset) {
        const std::uint16_t word = exchange.readEepromWord(offset);
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(word >> 8),
                                       static_cast<std::uint8_t>(word & 0xFF)};
        // Word 0x4142 gives the bytes 0x41, then 0x42.
        return eightBitText(HexToText(hex::fromBytes(bytes, 2)));
    };

    QStringList lines;
    for (std::uint32_t offset = 0; offset < kEepromWords; ++offset)
        lines << QString::number(offset) + QStringLiteral(": ") + wordText(offset);

    QString EepromManufacturer;
    std::uint32_t offset = kManufacturerStart;
    // Scans from word 81 until a word holds "$". Word 126 returns just the 128 word lines, even
    // when it holds the mark.
    for (;; ++offset) {
        const QString text = wordText(offset);
        EepromManufacturer += text;
        if (offset == kManufacturerGiveUp)
            return lines;
        if (text.contains(EepromTextEndMark))
            break;
    }
    EepromManufacturer.remove(EepromTextEndMark);
    lines << QStringLiteral("Manufacturer Name: ") + EepromManufacturer;

    // A mark in word 90 gives words 91 to 103. A mark in word 104 or later leaves the description
    // empty.
    const std::uint32_t descriptionStart = offset + 1;
    lines << QStringLiteral("Start address in EEPROM of description: ") + QString::number(descriptionStart);
    QString EepromDescription;
    for (std::uint32_t word = descriptionStart; word <= kDescriptionEnd; ++word)
        EepromDescription += wordText(word);
    lines << QStringLiteral("Device Name: ") + EepromDescription;

    QString EepromSerialNumber;
    // Fixed words 105 to 112, wherever the mark was found.
    for (std::uint32_t word = kSerialStart; word <= kSerialEnd; ++word)
        EepromSerialNumber += wordText(word);
    lines << QStringLiteral("Device Serial Number: ") + EepromSerialNumber;
    return lines;
}

}  // namespace protocol
