#include "pedal_sim/simulated_pedal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace sim {

namespace {

constexpr std::uint8_t kEffectUpload = 0x00;
constexpr int kUploadLengthBytes = 3;  // 24-bit, most significant byte first

// Longer than a thread's late wake-up, shorter than the host's shortest pause.
constexpr std::chrono::microseconds kLineIdle{500};
// A late reply is polled for again this much later, as by a host that polls.
constexpr std::chrono::milliseconds kLatePollGap{1};

// 8N1: ten bit times per byte at 115200 baud.
std::chrono::nanoseconds lineTime(qsizetype bytes)
{
    return std::chrono::nanoseconds(std::int64_t(bytes) * 10'000'000'000LL / 115200);
}

// Handles look like the pointers a real driver hands out.
constexpr usb::Handle kFirstHandle = 0x00007F5A3C001200;
constexpr usb::Handle kHandleStep = 0x100;

// The effect messages have fixed lengths; knowing them keeps the stream in step.
int messageLength(std::uint8_t first)
{
    switch (first) {
    case 0x01: return 7;    // set parameter
    case 0x02: return 2;    // read request
    case 0x03: return 2;    // store settings
    case 0x04: return 193;  // assignment block
    case 0x05: return 2;    // effect info request
    case 0x06: return 7;    // set minimum/maximum
    default: return 1;      // unknown: dropped on its own
    }
}

std::uint8_t byteAt(const QByteArray &bytes, int index)
{
    return index < bytes.size() ? std::uint8_t(bytes[index]) : 0;
}

std::uint32_t statedUploadLength(const QByteArray &upload)
{
    return std::uint32_t(byteAt(upload, 0)) << 16 | byteAt(upload, 1) << 8 | byteAt(upload, 2);
}

usb::Status copyListed(const std::vector<DeviceInfo> &devices, std::uint32_t index,
                       QByteArray DeviceInfo::*field, char (&buffer)[usb::kListBufferSize])
{
    if (index >= devices.size())
        return usb::status::deviceNotFound;
    const QByteArray &text = devices[index].*field;
    const auto length = std::min<qsizetype>(text.size(), usb::kListBufferSize - 1);
    std::memcpy(buffer, text.constData(), size_t(length));
    buffer[length] = '\0';
    return usb::status::ok;
}

}  // namespace

SimulatedPedal::SimulatedPedal() : devices_{defaultPedalDevice()}, nextHandle_(kFirstHandle)
{
    noticeTimer_.setSingleShot(true);
    noticeTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&noticeTimer_, &QTimer::timeout, &noticeTimer_, [this] { notify(); });
}

SimulatedPedal::~SimulatedPedal() = default;

// The bus.

void SimulatedPedal::setDevices(std::vector<DeviceInfo> devices)
{
    devices_ = std::move(devices);
}

QByteArray SimulatedPedal::openedSerialNumber() const
{
    return isOpen() ? openDevice_.serialNumber : QByteArray();
}

void SimulatedPedal::dropOffBus()
{
    devices_.clear();
    if (isOpen())
        dropped_ = true;
    notify();
}

void SimulatedPedal::failCall(Call call, usb::Status status, int skip, int times)
{
    if (times > 0)
        failures_[call].push_back({status, std::max(skip, 0), times});
}

std::optional<usb::Status> SimulatedPedal::injectedFailure(Call call)
{
    auto found = failures_.find(call);
    if (found == failures_.end() || found->second.empty())
        return std::nullopt;
    Failure &next = found->second.front();
    if (next.skip > 0) {
        --next.skip;
        return std::nullopt;
    }
    const usb::Status status = next.status;
    if (--next.times == 0)
        found->second.pop_front();
    return status;
}

usb::Status SimulatedPedal::checkHandle(usb::Handle handle) const
{
    if (handle == 0 || handle != openHandle_)
        return usb::status::invalidHandle;
    return dropped_ ? usb::status::ioError : usb::status::ok;
}

// An injected failure first, then whatever the handle's state says.
usb::Status SimulatedPedal::refused(Call call, usb::Handle handle)
{
    if (auto failure = injectedFailure(call))
        return *failure;
    return checkHandle(handle);
}

// The byte level.

void SimulatedPedal::queueReply(const Reply &reply)
{
    pending_.push_back({reply, Clock::now()});
    notify();
}

void SimulatedPedal::setSilent(bool silent)
{
    silent_ = silent;
}

int SimulatedPedal::purgeCount(std::uint32_t mask) const
{
    int count = 0;
    for (const auto &[purged, times] : purges_) {
        if ((purged & mask) == mask)
            count += times;
    }
    return count;
}

void SimulatedPedal::shapeAnswers(ReplyShaper shaper, Shaping how)
{
    shaper_ = std::move(shaper);
    shapeOnce_ = how == Shaping::nextAnswer;
}

void SimulatedPedal::answer(const Reply &reply)
{
    if (silent_)
        return;
    if (!shaper_) {
        pending_.push_back({reply, answerAt_});
        notify();
        return;
    }
    const ReplyShaper shaper = shaper_;
    if (shapeOnce_)
        shaper_ = nullptr;
    QByteArray bytes;
    for (const QByteArray &part : reply.parts)
        bytes += part;
    if (std::optional<Reply> shaped = shaper(bytes)) {
        pending_.push_back({*shaped, answerAt_});
        notify();
    }
}

// A reply starts once the one before it has been read out and the host has
// polled often enough; each further part once the host took all it could read.
void SimulatedPedal::releaseReplies()
{
    bytesIn();
    while (rxQueue_.isEmpty() && onLine_.empty()) {
        if (!partsLeft_.empty()) {
            send(partsLeft_.front(), Clock::now());
            partsLeft_.pop_front();
            continue;
        }
        if (pending_.empty() || headPolls_ < pending_.front().reply.afterPolls)
            return;
        const Pending &head = pending_.front();
        partsLeft_.assign(head.reply.parts.begin(), head.reply.parts.end());
        // A prompt reply went out when the pedal had the message; a late one now.
        const Clock::time_point start = head.reply.afterPolls > 0 ? Clock::now() : head.answeredAt;
        pending_.pop_front();
        headPolls_ = 0;
        if (!partsLeft_.empty()) {
            send(partsLeft_.front(), start);
            partsLeft_.pop_front();
        }
    }
}

void SimulatedPedal::send(const QByteArray &part, Clock::time_point earliest)
{
    if (part.isEmpty())
        return;
    if (!lineRate_) {
        rxQueue_ += part;
        return;
    }
    replyLineFreeAt_ = std::max(earliest, replyLineFreeAt_) + lineTime(part.size());
    onLine_.push_back({part, replyLineFreeAt_});
    bytesIn();
}

void SimulatedPedal::bytesIn()
{
    const Clock::time_point now = Clock::now();
    while (!onLine_.empty() && onLine_.front().inAt <= now) {
        rxQueue_ += onLine_.front().part;
        onLine_.pop_front();
    }
}

// The host hears again when the next bytes are in, or, while a late reply
// waits for its polls, shortly.
void SimulatedPedal::noticeLater()
{
    if (!notifier_)
        return;
    Clock::time_point due;
    if (!onLine_.empty())
        due = onLine_.front().inAt;
    else if (rxQueue_.isEmpty() && !pending_.empty())
        due = Clock::now() + kLatePollGap;
    else
        return;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    const int ms = int(std::max<std::int64_t>(0, wait));
    if (noticeTimer_.isActive() && noticeTimer_.remainingTime() <= ms)
        return;
    noticeTimer_.start(ms);
}

void SimulatedPedal::notify()
{
    if (notifier_)
        notifier_();
}

void SimulatedPedal::setReceiveNotifier(usb::ReceiveNotifier notify)
{
    notifier_ = std::move(notify);
}

// Pedal behaviour.

void SimulatedPedal::setBootloaderMode(bool on)
{
    bootloader_ = on;
    if (on)
        loader_.restart();
    incoming_.clear();
}

void SimulatedPedal::setSyncAnswer(std::optional<std::uint8_t> answer)
{
    loader_.setSyncAnswer(answer);
}

void SimulatedPedal::setUploadReply(std::optional<Reply> reply)
{
    uploadReply_ = std::move(reply);
    customUploadReply_ = true;
}

void SimulatedPedal::hostWrote(const QByteArray &bytes)
{
    QByteArray bootloaderAnswers;  // one reply per write, as the line would carry it
    for (const char c : bytes) {
        if (bootloader_) {
            bootloaderAnswers += loader_.feed(std::uint8_t(c));
            if (loader_.droppedOffBus()) {
                dropOffBus();
                return;
            }
            bootloader_ = !loader_.runsFirmware();
            continue;
        }
        incoming_.append(c);
        const auto first = std::uint8_t(incoming_[0]);
        if (first == kEffectUpload) {
            if (incoming_.size() >= kUploadLengthBytes
                && std::uint32_t(incoming_.size()) >= statedUploadLength(incoming_))
                finishUpload();
        } else if (incoming_.size() >= messageLength(first)) {
            if (std::optional<QByteArray> reply = effect_.handle(incoming_))
                answer(Reply::whole(*reply));
            incoming_.clear();
        }
    }
    if (!bootloaderAnswers.isEmpty())
        answer(Reply::whole(bootloaderAnswers));
}

// The host polls or reads only after it finished writing: an upload shorter
// than it claims ends here, and a partial message is dropped.
void SimulatedPedal::lineQuiet()
{
    if (incoming_.isEmpty())
        return;
    answerAt_ = std::max(Clock::now(), lineFreeAt_);
    if (std::uint8_t(incoming_[0]) == kEffectUpload)
        finishUpload();
    else
        incoming_.clear();
}

void SimulatedPedal::finishUpload()
{
    ++uploadCount_;
    lastUpload_ = incoming_;
    incoming_.clear();
    effect_.startEffect(lastUpload_);

    if (customUploadReply_) {
        if (uploadReply_)
            answer(*uploadReply_);
    } else {
        answer(Reply::whole("Upload OK: " + QByteArray::number(lastUpload_.size()) + "\r\n"));
    }
}

// The trace file.

bool SimulatedPedal::setTraceFile(const QString &path)
{
    traceFile_.close();
    traceFile_.setFileName(path);
    if (!traceFile_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    traceClock_.start();
    return true;
}

void SimulatedPedal::trace(const char *direction, const QByteArray &bytes)
{
    if (!traceFile_.isOpen() || bytes.isEmpty())
        return;
    const double ms = double(traceClock_.nsecsElapsed()) / 1e6;
    traceFile_.write(QString::asprintf("%9.3f ms  %s  ", ms, direction).toLatin1()
                     + bytes.toHex(' ').toUpper() + '\n');
    traceFile_.flush();  // readable while the pedal lives
}

// The usb::Driver calls.

usb::Status SimulatedPedal::deviceCount(std::uint32_t &count)
{
    if (auto failure = injectedFailure(Call::deviceCount))
        return *failure;
    count = std::uint32_t(devices_.size());
    return usb::status::ok;
}

usb::Status SimulatedPedal::serialNumberByIndex(std::uint32_t index,
                                                char (&buffer)[usb::kListBufferSize])
{
    if (auto failure = injectedFailure(Call::serialNumberByIndex))
        return *failure;
    return copyListed(devices_, index, &DeviceInfo::serialNumber, buffer);
}

usb::Status SimulatedPedal::descriptionByIndex(std::uint32_t index,
                                               char (&buffer)[usb::kListBufferSize])
{
    if (auto failure = injectedFailure(Call::descriptionByIndex))
        return *failure;
    return copyListed(devices_, index, &DeviceInfo::description, buffer);
}

usb::Status SimulatedPedal::openBySerialNumber(const char *serial, usb::Handle &handle)
{
    if (auto failure = injectedFailure(Call::openBySerialNumber))
        return *failure;
    const QByteArray wanted(serial);
    const auto device = std::find_if(devices_.begin(), devices_.end(), [&](const DeviceInfo &d) {
        return !wanted.isEmpty() && d.serialNumber == wanted;
    });
    if (device == devices_.end())
        return usb::status::deviceNotFound;
    if (isOpen())
        return usb::status::deviceNotOpened;

    openDevice_ = *device;
    openHandle_ = nextHandle_;
    nextHandle_ += kHandleStep;
    dropped_ = false;
    incoming_.clear();
    handle = openHandle_;
    return usb::status::ok;
}

usb::Status SimulatedPedal::close(usb::Handle handle)
{
    if (auto failure = injectedFailure(Call::close))
        return *failure;
    if (handle == 0 || handle != openHandle_)
        return usb::status::invalidHandle;
    // The driver's queues go with the handle, unless the chip keeps them;
    // scripted replies not yet started stay.
    openHandle_ = 0;
    dropped_ = false;
    incoming_.clear();
    if (keepsReceived_) {
        releaseReplies();
        return usb::status::ok;
    }
    rxQueue_.clear();
    onLine_.clear();
    partsLeft_.clear();
    return usb::status::ok;
}

usb::Status SimulatedPedal::read(usb::Handle handle, std::uint8_t *buffer, std::uint32_t toRead,
                                 std::uint32_t &received)
{
    received = 0;
    if (const usb::Status status = refused(Call::read, handle); status != usb::status::ok)
        return status;

    lineQuiet();
    releaseReplies();
    const auto count = std::min<std::uint32_t>(toRead, std::uint32_t(rxQueue_.size()));
    const QByteArray taken = rxQueue_.left(count);
    rxQueue_.remove(0, count);
    if (count > 0)
        std::memcpy(buffer, taken.constData(), count);
    trace("pedal>host", taken);
    received = count;
    noticeLater();
    if (count > 0 && readHook_) {
        const auto hook = readHook_;  // it may replace itself
        hook(count);
    }
    return usb::status::ok;
}

usb::Status SimulatedPedal::write(usb::Handle handle, const std::uint8_t *buffer,
                                  std::uint32_t count, std::uint32_t &written)
{
    written = 0;
    if (const usb::Status status = refused(Call::write, handle); status != usb::status::ok)
        return status;

    const QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(count));
    written_ += bytes;
    trace("host>pedal", bytes);
    answerAt_ = Clock::now();
    if (lineRate_) {
        // The line keeps its own schedule. A host that is late only because
        // this pedal woke it late from its writes (a real chip takes the bytes
        // into its buffer at once) finds the line still busy; a host idle for
        // longer finds it idle, and its bytes start now.
        if (answerAt_ - wokeLate_ - lineFreeAt_ > kLineIdle) {
            lineFreeAt_ = answerAt_;
            wokeLate_ = {};
        }
        lineFreeAt_ += lineTime(bytes.size());
        answerAt_ = lineFreeAt_;
    }
    hostWrote(bytes);
    if (lineRate_ && !bytes.isEmpty()) {
        const Clock::time_point wake = lineFreeAt_ - lineTime(1);
        if (wake > Clock::now()) {
            std::this_thread::sleep_until(wake);
            wokeLate_ += Clock::now() - wake;
        }
    }
    written = count;
    return usb::status::ok;
}

usb::Status SimulatedPedal::setBaudRate(usb::Handle handle, std::uint32_t baud)
{
    if (const usb::Status status = refused(Call::setBaudRate, handle); status != usb::status::ok)
        return status;
    baud_ = baud;
    return usb::status::ok;
}

usb::Status SimulatedPedal::setDataCharacteristics(usb::Handle handle, std::uint8_t wordLength,
                                                   std::uint8_t stopBits, std::uint8_t parity)
{
    if (const usb::Status status = refused(Call::setDataCharacteristics, handle); status != usb::status::ok)
        return status;
    dataChars_ = {wordLength, stopBits, parity};
    return usb::status::ok;
}

usb::Status SimulatedPedal::purge(usb::Handle handle, std::uint32_t mask)
{
    if (const usb::Status status = refused(Call::purge, handle); status != usb::status::ok)
        return status;
    ++purges_[mask];
    if (mask & usb::purgeRx) {
        // What has come in by now goes too, though the host never asked for it.
        releaseReplies();
        rxQueue_.clear();
    }
    return usb::status::ok;
}

usb::Status SimulatedPedal::queueStatus(usb::Handle handle, std::uint32_t &rxBytes)
{
    rxBytes = 0;
    if (const usb::Status status = refused(Call::queueStatus, handle); status != usb::status::ok)
        return status;

    lineQuiet();
    releaseReplies();
    rxBytes = std::uint32_t(rxQueue_.size());
    if (rxQueue_.isEmpty() && !pending_.empty())
        ++headPolls_;
    noticeLater();
    return usb::status::ok;
}

usb::Status SimulatedPedal::readEepromWord(usb::Handle handle, std::uint32_t wordOffset,
                                           std::uint16_t &word)
{
    if (const usb::Status status = refused(Call::readEepromWord, handle); status != usb::status::ok)
        return status;
    if (wordOffset >= openDevice_.eeprom.size())
        return usb::status::eepromReadFailed;
    word = openDevice_.eeprom[wordOffset];
    return usb::status::ok;
}

}  // namespace sim
