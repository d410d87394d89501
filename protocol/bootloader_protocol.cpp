#include "protocol/bootloader_protocol.h"

namespace protocol {

namespace {

const QString kAckText = QStringLiteral("79");
const QString kNackText = QStringLiteral("1F");

constexpr std::uint8_t kEraseCommand[] = {0x43, 0xBC};  // Erase Memory and its complement
constexpr std::uint8_t kGlobalErase[] = {0xFF, 0x00};   // every page, and its checksum
constexpr std::uint8_t kWriteCommand[] = {0x31, 0xCE};  // Write Memory and its complement
constexpr std::uint8_t kGoCommand[] = {0x21, 0xDE};     // Go and its complement

constexpr std::uint32_t kFlashStart = 0x08000000;
constexpr std::uint32_t kRevisionRecordAddress = 0x0801FC00;  // the flash's last page
constexpr std::uint8_t kRevisionCountByte = 0x07;             // 8 bytes
constexpr int kRevisionZeros = 7;

constexpr int kBytePauseMs = 1;
constexpr int kAnswerPauseMs = 20;
constexpr int kGoAnswerPauseMs = 100;
// Rounds spun after each image data byte; a pause, not a measure of time.
constexpr std::uint32_t kDataByteRounds = 100001;

void writeByte(BootloaderLink &link, std::uint8_t byte)
{
    link.session.write(QByteArray(1, char(byte)));
}

QString hexText(std::uint32_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

void expectAck(BootloaderLink &link, const QString &step, int limitMs = kAnswerLimitMs)
{
    if (ReadBootloaderReply(link, limitMs) != kAckText)
        throw BootloaderStepFailed(step);
}

// Four address bytes, most significant first, and their checksum.
void sendAddressField(BootloaderLink &link, std::uint32_t address)
{
    const std::uint8_t checksum = AddressChecksum(address);
    link.session.log(QStringLiteral("SEND ADDRESS + CHECKSUM"));
    link.session.log(QStringLiteral("Address: ") + hexText(address, 8));
    link.session.log(QStringLiteral("address checksum: ") + hexText(checksum, 2));
    for (int shift = 24; shift >= 0; shift -= 8) {
        writeByte(link, std::uint8_t(address >> shift));
        PedalExchange::pause(kBytePauseMs);
    }
    writeByte(link, checksum);
    PedalExchange::pause(kBytePauseMs);
}

QString chunkName(const FirmwareUpgradeUnit &unit, int i)
{
    return QStringLiteral("chunk %1 of %2").arg(i + 1).arg(unit.ChunkCount);
}

}  // namespace

void spinAfterDataByte()
{
    volatile std::uint32_t rounds = kDataByteRounds;  // volatile: the loop must stay
    while (rounds > 0)
        rounds = rounds - 1;
}

QString ReadBootloaderReply(BootloaderLink &link, int limitMs)
{
    const QString reply = link.session.ReadReply(limitMs);
    link.addDirect(QStringLiteral("received: ") + reply);
    if (reply == kAckText)
        link.addDirect(QStringLiteral("ACK"));
    else if (reply == kNackText)
        link.addDirect(QStringLiteral("NOT ACK"));
    return reply;
}

std::uint8_t AddressChecksum(std::uint32_t address)
{
    return std::uint8_t((address >> 24) ^ (address >> 16) ^ (address >> 8) ^ address);
}

std::uint8_t ChunkChecksum(const FirmwareUpgradeUnit &unit, int i, std::uint8_t countByte)
{
    std::uint8_t checksum = countByte;
    for (int j = 0; j <= countByte; ++j)
        checksum ^= unit.ChunkData[size_t(i)][size_t(j)];
    return checksum;
}

void EraseFlash(BootloaderLink &link)
{
    link.addDirect(QStringLiteral("Start Erase Command"));
    for (const std::uint8_t byte : kEraseCommand) {
        PedalExchange::pause(kBytePauseMs);
        writeByte(link, byte);
    }
    PedalExchange::pause(kAnswerPauseMs);
    expectAck(link, QStringLiteral("the erase command"));
    for (const std::uint8_t byte : kGlobalErase) {
        PedalExchange::pause(kBytePauseMs);
        writeByte(link, byte);
    }
    PedalExchange::pause(kAnswerPauseMs);
    expectAck(link, QStringLiteral("the erase of the flash"), kEraseAnswerLimitMs);
}

void SendWriteCommand(BootloaderLink &link, const QString &target)
{
    PedalExchange::Session &session = link.session;
    session.log(QStringLiteral("SEND WRITE COMMAND"));
    for (const std::uint8_t byte : kWriteCommand) {
        writeByte(link, byte);
        PedalExchange::pause(kBytePauseMs);
    }
    PedalExchange::pause(kAnswerPauseMs);
    expectAck(link, QStringLiteral("the write command for ") + target);

    sendAddressField(link, link.unit.FlashAddress);
    PedalExchange::pause(kAnswerPauseMs);
    expectAck(link, QStringLiteral("the address of ") + target);
}

void WriteFirmwareChunks(BootloaderLink &link)
{
    PedalExchange::Session &session = link.session;
    FirmwareUpgradeUnit &unit = link.unit;
    link.addDirect(QStringLiteral("Start Write Command"));
    link.addDirect(QString());
    unit.FlashAddress = kFlashStart;
    link.progressMaximum(unit.ChunkCount);
    for (int i = 0; i < unit.ChunkCount; ++i) {
        link.progressValue(i);
        const QString chunk = chunkName(unit, i);
        SendWriteCommand(link, chunk);

        session.log(QStringLiteral("SEND N BYTE + DATA + CHECKSUM"));
        const int n = chunkSize(unit, i);
        const auto countByte = std::uint8_t(n - 1);
        session.log(QStringLiteral("N_byte: ") + hexText(countByte, 2));
        writeByte(link, countByte);
        PedalExchange::pause(kBytePauseMs);
        session.log(QStringLiteral("chunk size: ") + QString::number(n));
        for (int j = 0; j < n; ++j) {
            writeByte(link, unit.ChunkData[size_t(i)][size_t(j)]);
            spinAfterDataByte();
        }
        const std::uint8_t checksum = ChunkChecksum(unit, i, countByte);
        session.log(QStringLiteral("data checksum: ") + hexText(checksum, 2));
        writeByte(link, checksum);
        PedalExchange::pause(kBytePauseMs);
        expectAck(link, QStringLiteral("the data of ") + chunk);
        unit.FlashAddress += std::uint32_t(n);
        session.log(QString());
    }
}

void WriteHardwareRevision(BootloaderLink &link, int revision)
{
    link.unit.FlashAddress = kRevisionRecordAddress;
    const QString record = QStringLiteral("the hardware-revision record");
    SendWriteCommand(link, record);
    QByteArray block(1, char(kRevisionCountByte));
    block.append(char(revision));
    block.append(QByteArray(kRevisionZeros, '\0'));
    block.append(char(kRevisionCountByte ^ std::uint8_t(revision)));
    for (const char byte : block) {
        writeByte(link, std::uint8_t(byte));
        PedalExchange::pause(kBytePauseMs);
    }
    PedalExchange::pause(kAnswerPauseMs);
    expectAck(link, record);
}

void SendGoCommand(BootloaderLink &link)
{
    PedalExchange::Session &session = link.session;
    session.log(QString());
    session.log(QStringLiteral("SEND GO COMMAND"));
    link.unit.FlashAddress = kFlashStart;
    for (const std::uint8_t byte : kGoCommand) {
        writeByte(link, byte);
        PedalExchange::pause(kBytePauseMs);
    }
    PedalExchange::pause(kGoAnswerPauseMs);
    expectAck(link, QStringLiteral("the go command"));

    sendAddressField(link, link.unit.FlashAddress);
    PedalExchange::pause(kGoAnswerPauseMs);
    expectAck(link, QStringLiteral("the go address"));
}

}  // namespace protocol
