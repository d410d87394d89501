#include "protocol/bootloader_protocol.h"

#include "protocol/bootloader_bytes.h"
#include "protocol/editor_error.h"

#include <QElapsedTimer>

#include <algorithm>
#include <stdexcept>

namespace protocol {

namespace {

using namespace bootloader;

constexpr std::uint8_t kEraseCommand[] = {kEraseMemory, complement(kEraseMemory)};
constexpr std::uint8_t kEraseAll[] = {kGlobalErase, kGlobalEraseChecksum};
constexpr std::uint8_t kWriteCommand[] = {kWriteMemory, complement(kWriteMemory)};
constexpr std::uint8_t kGoCommand[] = {kGo, complement(kGo)};

constexpr std::uint8_t kRevisionCountByte = 0x07;             // 8 bytes
constexpr int kRevisionZeros = 7;

constexpr int kBytePauseMs = 1;
constexpr int kAnswerPauseMs = 20;
constexpr int kGoAnswerPauseMs = 100;
constexpr int kPauseBeforeGoMs = 2000;
// Rounds spun after each image data byte; a pause, not a measure of time.
constexpr std::uint32_t kDataByteRounds = 100001;

// A resync waits this long for the answer to each byte; a bootloader that
// waits for a command answers every second byte at once.
constexpr int kResyncAnswerLimitMs = 50;
constexpr int kResyncLimitMs = 3000;

constexpr int kFirstRevision = 4;
constexpr int kLastRevision = 5;

// The global erase of the whole flash can take seconds.
constexpr int kEraseAnswerLimitMs = 10000;

const QString kGoAddressStep = QStringLiteral("the go address");

// A step the bootloader did not acknowledge; `step` names it for the user.
class BootloaderStepFailed : public std::runtime_error {
public:
    BootloaderStepFailed(const QString &step, BootloaderAnswer answer, const TimedReply &reply)
        : std::runtime_error(step.toStdString()), step(step), answer(answer), reply(reply)
    {
    }
    QString step;
    BootloaderAnswer answer;
    TimedReply reply;
};

// What a run talks through: the held exchange, the unit's tables and the
// window's steps, and what the run has done to the flash so far.
struct BootloaderLink {
    PedalExchange::Session &session;
    FirmwareUpgradeUnit &unit;
    const FirmwareRunSteps &steps;
    enum class Flash { Untouched, Changing, Complete } flash = Flash::Untouched;
};

void writeByte(BootloaderLink &link, std::uint8_t byte)
{
    link.session.write(QByteArray(1, char(byte)));
}

QString hexText(std::uint32_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

void addDirect(const BootloaderLink &link, const QString &line)
{
    if (link.steps.addDirect)
        link.steps.addDirect(line);
}

TimedReply readAnswer(BootloaderLink &link, int limitMs)
{
    const TimedReply reply = ReadReplyWithin(link.session, limitMs);
    addDirect(link, QStringLiteral("received: ") + reply.text);
    const BootloaderAnswer answer = bootloaderAnswer(reply.text);
    if (answer == BootloaderAnswer::Ack)
        addDirect(link, QStringLiteral("ACK"));
    else if (answer == BootloaderAnswer::Refusal)
        addDirect(link, QStringLiteral("NOT ACK"));
    return reply;
}

void expectAck(BootloaderLink &link, const QString &step, int limitMs = kAnswerLimitMs)
{
    const TimedReply reply = readAnswer(link, limitMs);
    const BootloaderAnswer answer = bootloaderAnswer(reply.text);
    if (answer != BootloaderAnswer::Ack)
        throw BootloaderStepFailed(step, answer, reply);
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

void EraseFlash(BootloaderLink &link)
{
    addDirect(link, QStringLiteral("Start Erase Command"));
    for (const std::uint8_t byte : kEraseCommand) {
        PedalExchange::pause(kBytePauseMs);
        writeByte(link, byte);
    }
    PedalExchange::pause(kAnswerPauseMs);
    expectAck(link, QStringLiteral("the erase command"));
    link.flash = BootloaderLink::Flash::Changing;
    link.session.eraseSent();
    for (const std::uint8_t byte : kEraseAll) {
        PedalExchange::pause(kBytePauseMs);
        writeByte(link, byte);
    }
    PedalExchange::pause(kAnswerPauseMs);
    expectAck(link, QStringLiteral("the erase of the flash"), kEraseAnswerLimitMs);
}

// whileItWaits runs inside the pause before the command's answer.
void SendWriteCommand(BootloaderLink &link, const QString &target, const std::function<void()> &whileItWaits = {})
{
    PedalExchange::Session &session = link.session;
    session.log(QStringLiteral("SEND WRITE COMMAND"));
    for (const std::uint8_t byte : kWriteCommand) {
        writeByte(link, byte);
        PedalExchange::pause(kBytePauseMs);
    }
    PedalExchange::pause(kAnswerPauseMs, whileItWaits);
    expectAck(link, QStringLiteral("the write command for ") + target);

    sendAddressField(link, link.unit.FlashAddress);
    PedalExchange::pause(kAnswerPauseMs);
    expectAck(link, QStringLiteral("the address of ") + target);
}

void WriteFirmwareChunks(BootloaderLink &link)
{
    PedalExchange::Session &session = link.session;
    FirmwareUpgradeUnit &unit = link.unit;
    addDirect(link, QStringLiteral("Start Write Command"));
    addDirect(link, QString());
    unit.FlashAddress = kFlashStart;
    if (link.steps.progressMaximum)
        link.steps.progressMaximum(unit.ChunkCount);
    for (int i = 0; i < unit.ChunkCount; ++i) {
        // The bar moves while the bootloader takes the command: a repaint
        // then lengthens no step of the run.
        const QString chunk = chunkName(unit, i);
        SendWriteCommand(link, chunk, [&link, i] {
            if (link.steps.progressValue)
                link.steps.progressValue(i);
        });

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
    link.flash = BootloaderLink::Flash::Complete;
    link.session.flashWhole();
}

void PauseBeforeGo()
{
    PedalExchange::pause(kPauseBeforeGoMs);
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
    expectAck(link, kGoAddressStep);
}

}  // namespace

void spinAfterDataByte()
{
    volatile std::uint32_t rounds = kDataByteRounds;  // volatile: the loop must stay
    while (rounds > 0)
        rounds = rounds - 1;
}

BootloaderAnswer bootloaderAnswer(const QString &reply)
{
    if (reply.isEmpty())
        return BootloaderAnswer::Silence;
    bool hex = false;
    const uint byte = reply.toUInt(&hex, 16);
    if (!hex || reply.size() != 2)
        return BootloaderAnswer::Other;
    if (byte == kAck)
        return BootloaderAnswer::Ack;
    return byte == kNack ? BootloaderAnswer::Refusal : BootloaderAnswer::Other;
}

TimedReply ReadReplyWithin(PedalExchange::Session &session, int limitMs)
{
    TimedReply reply;
    reply.text = session.ReadReply(limitMs);
    // The driver's word, not the clock: its box may have held the wait open
    // past the limit.
    reply.linkLost = reply.text.isEmpty() && session.linkLost();
    return reply;
}

// Byte by byte, each answer awaited before the next byte: the refusal then
// ends on the byte it answers, and nothing of a command is left half sent.
// Nothing goes out once the session has ended (the link lost or closed, the
// editor quitting), nor while the driver cannot tell whether an answer came.
Resync ResyncBootloader(PedalExchange::Session &session)
{
    const auto goesOn = [&session] { return !session.ended() && !session.queryFailed(); };
    const auto notWaiting = [&session] { return session.linkLost() ? Resync::LinkLost : Resync::NoRefusal; };
    if (!goesOn())
        return notWaiting();
    QElapsedTimer clock;
    clock.start();
    session.purgeRx();  // a late answer from before is no refusal
    int sent = 0;
    bool refused = false;
    while (!refused && goesOn() && clock.elapsed() < kResyncLimitMs) {
        const std::uint8_t byte = sent % 2 == 0 ? kNoCommand : complement(kNoCommand);
        session.write(QByteArray(1, char(byte)));
        ++sent;
        PedalExchange::pause(kBytePauseMs);
        if (!session.WaitForReply(kResyncAnswerLimitMs))
            continue;
        const std::uint32_t n = session.read();
        const auto &in = session.inBuffer();
        refused = std::find(in.begin(), in.begin() + n, kNack) != in.begin() + n;
    }
    session.log(refused ? QStringLiteral("RESYNC: bootloader waits for a command (refused after %1 bytes)").arg(sent)
                        : QStringLiteral("RESYNC: no refusal from the bootloader after %1 bytes").arg(sent));
    return refused ? Resync::Waiting : notWaiting();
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

FirmwareRun UpgradeFirmware(PedalExchange::Session &session, FirmwareUpgradeUnit &unit,
                            const FirmwareRunSteps &steps)
{
    SplitFirmwareIntoChunks(unit, [&session](const QString &line) { session.log(line); });
    if (unit.HardwareRevision < kFirstRevision || unit.HardwareRevision > kLastRevision) {
        throw EditorError(QStringLiteral("%1 is for hardware revision %2; only revisions 4 and 5 can be "
                                         "written. Nothing was sent to the pedal.")
                              .arg(unit.FirmwareName)
                              .arg(unit.HardwareRevision));
    }

    using End = FirmwareRun::End;
    // A run stopped before, or another program, may have left it inside a
    // command; and nothing is erased unless a bootloader proves it waits.
    if (ResyncBootloader(session) != Resync::Waiting)
        return {End::NotErased, {}, {}, false};

    BootloaderLink link{session, unit, steps};
    try {
        EraseFlash(link);
        WriteFirmwareChunks(link);
        WriteHardwareRevision(link, unit.HardwareRevision);
        PauseBeforeGo();
        if (steps.beforeGo)
            steps.beforeGo();
        SendGoCommand(link);
        return {End::Flashed, {}, {}, false};
    } catch (const BootloaderStepFailed &failure) {
        session.log(QStringLiteral("Upgrade stopped: no ACK for ") + failure.step);
        FirmwareRun run{End::StepFailed, failure.step, failure.reply.text, failure.reply.linkLost};
        // Only a refusal proves the bootloader stayed: after anything else the
        // new firmware may run, and must not be sent bootloader bytes.
        if (failure.step == kGoAddressStep && failure.answer != BootloaderAnswer::Refusal) {
            run.end = End::GoUnconfirmed;
            return run;
        }
        // The bootloader may still wait for the rest of the step: it must
        // take the next run's first command as one. Only its refusal of the
        // resync shows that it is still there.
        if (ResyncBootloader(session) == Resync::Waiting)
            return run;
        switch (link.flash) {
        case BootloaderLink::Flash::Untouched:
            run.end = End::NotErased;
            break;
        case BootloaderLink::Flash::Changing:
            run.end = End::PartlyWritten;
            break;
        case BootloaderLink::Flash::Complete:
            run.end = End::GoNotTaken;
            break;
        }
        return run;
    }
}

}  // namespace protocol
