/*
 * Waits for and reads the pedal's replies over the D2XX link, and marks one exchange as busy at a
 * time. ReadReply first calls WaitForReply, which polls the receive queue from a 1 ms timer inside
 * a nested event loop until bytes are queued, the query fails or abort() has been called.
 * ReadReply then reads buffers until a read returns nothing. ExchangeScope sets busy_ only when it
 * was clear and clears it only when that scope set it, so a refused scope never frees another
 * scope's hold.
 */
#include "editor/pedal_exchange.h"

#include "editor/hex_codec.h"
#include "usb_link/D2XXUnit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {
constexpr int kPauseAfterReadMs = 100;
constexpr int kPollIntervalMs = 1;
}

PedalExchange::PedalExchange(D2XXUnit &link, Hooks hooks) : link_(link), hooks_(std::move(hooks))
{
}

void PedalExchange::processPendingEvents()
{
    QCoreApplication::processEvents();
}

PedalExchange::Poll PedalExchange::pollQueue()
{
    // This is checked on every poll, so an abort() made during a wait ends the loop at the next
    // timer tick.
    if (aborted_)
        return Poll::GaveUp;
    if (link_.UsbQueueStatus() != 0) {
        if (hooks_.queryFailed)
            hooks_.queryFailed();
        return Poll::GaveUp;
    }
    // Any queued byte counts as a reply; where the reply ends is found later by reading until the
    // line is quiet.
    return link_.UsbRxQueueBytes > 0 ? Poll::Ready : Poll::Waiting;
}

bool PedalExchange::WaitForReply()
{
    processPendingEvents();
    Poll poll = pollQueue();
    if (poll == Poll::Waiting) {
        // Sleep in the event loop between polls rather than spin: the window
        // stays live and a silent pedal costs only the event loop's wake-ups.
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(kPollIntervalMs);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            poll = pollQueue();
            if (poll != Poll::Waiting)
                loop.quit();
        });
        timer.start();
        loop.exec();
        // Stopped from outside: the application is closing.
        if (poll == Poll::Waiting)
            poll = Poll::GaveUp;
    }
    return poll == Poll::Ready;
}

QString PedalExchange::ReadReply()
{
    if (!WaitForReply())
        return QString();

    const bool firmwareMode = hooks_.firmwareUpgradeMode && hooks_.firmwareUpgradeMode();
    QString reply;
    quint64 total = 0;
    std::uint32_t n = 0;
    // Outside firmware mode, the 100 ms pause after each read gives the rest of the reply time to
    // arrive, so the reply ends at the first read that finds nothing after a pause.
    do {
        processPendingEvents();
        n = link_.UsbRead(D2XXUnit::kBufferSize);
        if (!firmwareMode)
            QThread::msleep(kPauseAfterReadMs);
        if (n >= 1) {
            const auto *bytes = reinterpret_cast<const char *>(link_.UsbInBuffer.data());
            if (firmwareMode) {
                reply += hex::fromBytes(link_.UsbInBuffer.data(), static_cast<int>(n));
            } else {
                reply += QString::fromUtf8(bytes, static_cast<qsizetype>(n));
            }
            total += n;
        }
    } while (n > 0);

    hooks_.printLog(QStringLiteral("num of bytes received: ") + QString::number(total));
    link_.UsbPurgeRx();
    // In firmware mode only the first two hex digits are kept, which is the first byte received.
    if (firmwareMode)
        reply.truncate(2);
    return reply;
}

ExchangeScope::ExchangeScope(PedalExchange &exchange)
    : exchange_(exchange), acquired_(!exchange.busy_)
{
    if (acquired_)
        exchange_.busy_ = true;
}

ExchangeScope::~ExchangeScope()
{
    if (acquired_)
        exchange_.busy_ = false;
}
