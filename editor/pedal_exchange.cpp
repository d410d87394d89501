#include "editor/pedal_exchange.h"

#include "editor/hex_codec.h"
#include "usb_link/D2XXUnit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {
constexpr int kPauseAfterReadMs = 100;
}

PedalExchange::PedalExchange(D2XXUnit &link, Hooks hooks) : link_(link), hooks_(std::move(hooks))
{
}

void PedalExchange::processPendingEvents()
{
    QCoreApplication::processEvents();
}

void PedalExchange::idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool PedalExchange::WaitForReply()
{
    for (;;) {
        processPendingEvents();
        if (aborted_)
            return false;
        if (link_.UsbQueueStatus() != 0) {
            if (hooks_.queryFailed)
                hooks_.queryFailed();
            return false;
        }
        if (link_.UsbRxQueueBytes > 0)
            return true;
        // Sleep in the event loop rather than spin: a silent pedal costs no processor.
        idle(1);
    }
}

QString PedalExchange::ReadReply()
{
    if (!WaitForReply())
        return QString();

    const bool firmwareMode = hooks_.firmwareUpgradeMode && hooks_.firmwareUpgradeMode();
    QString reply;
    quint64 total = 0;
    std::uint32_t n = 0;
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
