#include "protocol/pedal_exchange.h"

#include "protocol/hex_codec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#include <time.h>
#endif

namespace protocol {

namespace {
constexpr int kPauseAfterReadMs = 100;
// Only for a driver that never tells: the wait otherwise sleeps until it does.
constexpr int kFallbackPollMs = 50;
}  // namespace

struct PedalExchange::WakeLine {
    std::mutex mutex;
    QObject *target = nullptr;  // guarded by mutex; null once the exchange is going
    std::atomic<bool> posted{false};
};

PedalExchange::PedalExchange(usb::Driver &driver, D2XXUnit::MessageBox showMessage, Hooks hooks)
    : wakeLine_(std::make_shared<WakeLine>()), link_(driver, std::move(showMessage)), hooks_(std::move(hooks))
{
    wakeLine_->target = new QObject;
    wake_ = [line = wakeLine_, self = this] {
        std::lock_guard<std::mutex> lock(line->mutex);
        if (!line->target || line->posted.exchange(true))
            return;
        QMetaObject::invokeMethod(
            line->target,
            [line = line.get(), self] {
                line->posted = false;
                if (self->onWake_)
                    self->onWake_();
            },
            Qt::QueuedConnection);
    };
    link_.setReceiveNotifier(wake_);
    link_.setFailureFilter([this](usb::Status status) { return reportFailure(status); });
}

PedalExchange::~PedalExchange()
{
    QObject *target = nullptr;
    {
        std::lock_guard<std::mutex> lock(wakeLine_->mutex);
        std::swap(target, wakeLine_->target);
    }
    // Its queued calls go with it.
    delete target;
}

void PedalExchange::abort()
{
    aborted_ = true;
    wake_();
}

usb::Status PedalExchange::Open_USB_Device_By_Serial_Number(const QString &serialNumber)
{
    const usb::Status status = link_.Open_USB_Device_By_Serial_Number(serialNumber);
    if (status == usb::status::ok) {
        ++linkOpening_;
        linkPeer_ = Peer::Pedal;
        linkSerial_ = serialNumber;
    }
    return status;
}

usb::Status PedalExchange::UsbClose()
{
    const usb::Status status = link_.UsbClose();
    if (status != usb::status::ok)
        return status;
    // The pedal may still answer what the cut-off session sent, on this
    // link or, held by the chip, on the next.
    if (sessionRuns() && !sessionCutOff() && sessionWroteAt_)
        lateAnswer_ = LateAnswer{*sessionWroteAt_ + std::chrono::milliseconds(kLateAnswerMs), linkOpening_};
    ++linkOpening_;
    linkPeer_.reset();
    dropHeld(QStringLiteral("Parameter messages held during the exchange were not sent, the connection was closed "
                            "meanwhile: %1"));
    // A wait learns of it at once.
    wake_();
    return status;
}

bool PedalExchange::reportFailure(usb::Status status)
{
    // Outside an exchange (listing, opening, closing) every failure is told.
    if (!busy())
        return true;
    if (lost_)
        return false;
    lost_ = status == usb::status::ioError || status == usb::status::deviceNotFound;
    return true;
}

void PedalExchange::processPendingEvents()
{
    QCoreApplication::processEvents();
}

void PedalExchange::pause(int milliseconds)
{
    pause(milliseconds, nullptr);
}

void PedalExchange::pause(int milliseconds, const std::function<void()> &during)
{
#ifdef __linux__
    // To a deadline on the monotonic clock, and with the least timer slack the
    // thread may have, so that a pause of 1 ms is not one of 1.1 ms.
    static thread_local const bool leastSlack = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)leastSlack;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const int ms = std::max(milliseconds, 0);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += long(ms % 1000) * 1'000'000L;
    if (deadline.tv_nsec >= 1'000'000'000L) {
        deadline.tv_nsec -= 1'000'000'000L;
        ++deadline.tv_sec;
    }
    if (during)
        during();
    if (milliseconds <= 0)
        return;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
#else
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    if (during)
        during();
    std::this_thread::sleep_until(deadline);
#endif
}

bool PedalExchange::busy() const
{
    return shortSending_ || (sessionRuns() && !sessionCutOff());
}

std::optional<PedalExchange::Session> PedalExchange::begin(Peer peer)
{
    if (busy())
        return std::nullopt;
    if (peer == Peer::Pedal && toBootloader()) {
        if (hooks_.printLog)
            hooks_.printLog(QStringLiteral("Not sent: the link is to the pedal's bootloader, which would take the "
                                           "pedal's messages for commands. Disconnect first."));
        return std::nullopt;
    }
    // A session a Disconnect cut off sends nothing more: this one takes its place.
    session_ = ++lastSession_;
    sessionOpening_ = linkOpening_;
    sessionPeer_ = peer;
    sessionWroteAt_.reset();
    lost_ = false;
    return Session(*this, session_, linkOpening_, peer);
}

void PedalExchange::release(const Session &session)
{
    if (session.id_ != session_)
        return;
    session_ = 0;
    if (sessionPeer_ == Peer::Bootloader)
        dropHeld(QStringLiteral("Parameter messages held during the exchange with the bootloader were not sent: %1"));
    sendHeld();
}

void PedalExchange::dropHeld(const QString &logLine)
{
    if (held_.empty())
        return;
    if (hooks_.printLog)
        hooks_.printLog(logLine.arg(held_.size()));
    held_.clear();
}

void PedalExchange::sendShort(ShortKey key, const QByteArray &message, bool purgeTxFirst)
{
    if (toBootloader()) {
        if (hooks_.printLog)
            hooks_.printLog(QStringLiteral("A parameter message was not sent: the link is to the pedal's bootloader."));
        return;
    }
    held_[key] = Held{message, purgeTxFirst};
    if (!busy())
        sendHeld();
}

// In key order; each taken out before it is written, so that a send made
// while a write's failure box is up is held, and then sent too.
void PedalExchange::sendHeld()
{
    while (!busy() && !held_.empty()) {
        const Held next = held_.begin()->second;
        held_.erase(held_.begin());
        writeShort(next);
    }
}

void PedalExchange::writeShort(const Held &held)
{
    // Short sends are a message of their own: nothing else may start inside
    // the failure box of their write.
    shortSending_ = true;
    lost_ = false;
    const auto done = qScopeGuard([this] { shortSending_ = false; });
    transmit(held.message, held.purgeTxFirst);
}

void PedalExchange::transmit(const QByteArray &message, bool purgeTxFirst)
{
    const auto size = std::min<qsizetype>(message.size(), D2XXUnit::kBufferSize);
    std::memcpy(link_.UsbOutBuffer.data(), message.constData(), static_cast<std::size_t>(size));
    if (purgeTxFirst)
        link_.UsbPurgeTx();
    link_.UsbWrite(static_cast<std::int32_t>(size));
}

void PedalExchange::setSerialSettings(std::uint32_t baudRate, std::uint8_t wordLength, std::uint8_t stopBits,
                                      std::uint8_t parity)
{
    link_.UsbBaudRate = baudRate;
    link_.UsbWordLength = wordLength;
    link_.UsbStopBits = stopBits;
    link_.UsbParity = parity;
}

void PedalExchange::applySerialSettings()
{
    link_.UsbSetBaudRate();
    link_.UsbSetDataCharacteristics();
}

std::uint16_t PedalExchange::readEepromWord(std::uint32_t wordOffset)
{
    link_.UsbReadEepromWord(wordOffset);
    return link_.UsbEepromWord;
}

PedalExchange::Poll PedalExchange::pollQueue(const Session &session)
{
    if (session.ended())
        return Poll::GaveUp;
    if (link_.UsbQueueStatus() != usb::status::ok) {
        if (hooks_.queryFailed)
            hooks_.queryFailed();
        return Poll::QueryFailed;
    }
    return link_.UsbRxQueueBytes > 0 ? Poll::Ready : Poll::Waiting;
}

PedalExchange::Session::Session(Session &&other) noexcept
    : exchange_(other.exchange_), id_(other.id_), opening_(other.opening_), peer_(other.peer_),
      queryFailed_(other.queryFailed_)
{
    other.exchange_ = nullptr;
}

PedalExchange::Session::~Session()
{
    if (exchange_)
        exchange_->release(*this);
}

bool PedalExchange::Session::holdsLink() const
{
    return exchange_->session_ == id_;
}

bool PedalExchange::Session::cutOff() const
{
    return opening_ != exchange_->linkOpening_;
}

bool PedalExchange::Session::linkLost() const
{
    return holdsLink() && exchange_->lost_;
}

bool PedalExchange::Session::ended() const
{
    return cutOff() || linkLost() || exchange_->aborted_;
}

void PedalExchange::Session::greeted()
{
    if (!cutOff())
        exchange_->linkPeer_ = Peer::Bootloader;
}

bool PedalExchange::flashMayBePartial() const
{
    return linkPeer_ && partialFlashes_.count(linkSerial_) > 0;
}

void PedalExchange::Session::eraseSent()
{
    if (!cutOff())
        exchange_->partialFlashes_.insert(exchange_->linkSerial_);
}

void PedalExchange::Session::flashWhole()
{
    if (!cutOff())
        exchange_->partialFlashes_.erase(exchange_->linkSerial_);
}

void PedalExchange::Session::dropLateAnswer()
{
    PedalExchange &exchange = *exchange_;
    if (!exchange.lateAnswer_ || exchange.lateAnswer_->opening >= opening_)
        return;
    const Clock::time_point until = exchange.lateAnswer_->until;
    exchange.lateAnswer_.reset();
    quint64 dropped = 0;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0 || !WaitForReply(int(left)))
            break;
        dropped += read();
    }
    purgeRx();
    if (dropped > 0)
        log(QStringLiteral("Dropped %1 bytes the pedal sent for a command cut off by Disconnect.").arg(dropped));
}

void PedalExchange::Session::write(const QByteArray &message, Purge purge)
{
    dropLateAnswer();
    if (ended())
        return;
    exchange_->sessionWroteAt_ = Clock::now();
    exchange_->transmit(message, purge == Purge::TxFirst);
}

int PedalExchange::Session::writeHex(QStringView hexText, int count)
{
    dropLateAnswer();
    if (ended())
        return 0;
    exchange_->sessionWroteAt_ = Clock::now();
    D2XXUnit &link = exchange_->link_;
    count = std::clamp(count, 0, D2XXUnit::kBufferSize);
    const int converted = protocol::hex::toBytes(hexText, link.UsbOutBuffer.data(), count);
    link.UsbWrite(count);
    return converted;
}

bool PedalExchange::Session::WaitForReply(std::optional<int> limitMs)
{
    PedalExchange &exchange = *exchange_;
    QElapsedTimer clock;
    clock.start();
    // A wait with a limit gives up once the limit has passed without an answer.
    const auto pollNow = [&] {
        const Poll poll = exchange.pollQueue(*this);
        if (poll == Poll::Waiting && limitMs && clock.elapsed() >= *limitMs)
            return Poll::GaveUp;
        return poll;
    };
    processPendingEvents();
    Poll poll = pollNow();
    const auto done = qScopeGuard([&] { queryFailed_ = poll == Poll::QueryFailed; });
    if (poll != Poll::Waiting)
        return poll == Poll::Ready;

    // Sleep in the event loop until the driver says bytes came, the limit has
    // passed or the fallback poll is due: the window stays live and a silent
    // pedal costs next to nothing. The timers stand still while a poll runs
    // (its failure box has an event loop of its own, in which a notification
    // must not poll again), and the wait decides once.
    QEventLoop loop;
    QTimer fallback;
    fallback.setSingleShot(true);
    fallback.setTimerType(Qt::CoarseTimer);
    fallback.setInterval(kFallbackPollMs);
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    const auto arm = [&] {
        fallback.start();
        if (limitMs)
            limit.start(int(std::max<qint64>(0, *limitMs - clock.elapsed())));
    };
    bool polling = false;
    const auto check = [&] {
        if (polling || poll != Poll::Waiting)
            return;
        polling = true;
        fallback.stop();
        limit.stop();
        poll = pollNow();
        polling = false;
        if (poll == Poll::Waiting)
            arm();
        else
            loop.quit();
    };
    QObject::connect(&fallback, &QTimer::timeout, &loop, check);
    QObject::connect(&limit, &QTimer::timeout, &loop, check);
    // A wait cut off by Disconnect may still be on the stack under a newer
    // one: each hands the driver's notifications back to the one it found.
    const std::function<void()> outer = std::exchange(exchange.onWake_, check);
    arm();
    loop.exec();
    exchange.onWake_ = outer;
    // Stopped from outside: the application is closing.
    return poll == Poll::Ready;
}

std::uint32_t PedalExchange::Session::read(std::int32_t requestedCount)
{
    return ended() ? 0 : exchange_->link_.UsbRead(requestedCount);
}

const std::array<std::uint8_t, D2XXUnit::kBufferSize> &PedalExchange::Session::inBuffer() const
{
    return exchange_->link_.UsbInBuffer;
}

void PedalExchange::Session::purgeTx()
{
    if (!ended())
        exchange_->link_.UsbPurgeTx();
}

void PedalExchange::Session::purgeRx()
{
    if (!ended())
        exchange_->link_.UsbPurgeRx();
}

void PedalExchange::Session::log(const QString &text) const
{
    if (exchange_->hooks_.printLog)
        exchange_->hooks_.printLog(text);
}

quint64 PedalExchange::Session::readUntilQuiet(int pauseMs, const std::function<void(std::uint32_t)> &onRead)
{
    quint64 total = 0;
    std::uint32_t n = 0;
    do {
        processPendingEvents();
        n = read();
        if (n >= 1)
            onRead(n);
        total += n;
        if (pauseMs > 0 && !readsAsBootloader()) {
            if (exchange_->hooks_.pausingBetweenReads)
                exchange_->hooks_.pausingBetweenReads(pauseMs);
            pause(pauseMs);
        }
    } while (n > 0);
    return total;
}

QString PedalExchange::Session::ReadReply(std::optional<int> limitMs)
{
    if (!WaitForReply(limitMs))
        return QString();

    QString reply;
    const quint64 total = readUntilQuiet(kPauseAfterReadMs, [&](std::uint32_t n) {
        const auto *bytes = inBuffer().data();
        if (readsAsBootloader())
            reply += protocol::hex::fromBytes(bytes, static_cast<int>(n));
        else
            reply += QString::fromUtf8(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(n));
    });

    log(QStringLiteral("num of bytes received: ") + QString::number(total));
    purgeRx();
    if (readsAsBootloader())
        reply.truncate(2);
    return reply;
}

}  // namespace protocol
