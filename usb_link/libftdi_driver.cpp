#include "usb_link/libftdi_driver.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace usb {

namespace {

constexpr std::size_t kModemStatusBytes = 2;
// Short, so that close never waits long for the reader to notice.
constexpr unsigned kReaderTimeoutMs = 30;
constexpr std::size_t kReaderChunk = 4096;
constexpr std::size_t kFallbackPacketSize = 64;
// Room for any USB string descriptor when matching a serial number.
constexpr int kMatchBufferSize = 256;

struct FtdiContextDeleter {
    void operator()(ftdi_context *ftdi) const { ftdi_free(ftdi); }
};
using FtdiContext = std::unique_ptr<ftdi_context, FtdiContextDeleter>;

// Owns what ftdi_usb_find_all hands out (one device reference per entry).
class FoundDevices {
public:
    FoundDevices() = default;
    FoundDevices(const FoundDevices &) = delete;
    FoundDevices &operator=(const FoundDevices &) = delete;
    ~FoundDevices() { ftdi_list_free(&list); }

    ftdi_device_list *list = nullptr;
};

Status findFailure(int libftdiResult)
{
    return libftdiResult == -3 ? status::insufficientResources : status::ioError;
}

struct ListedString {
    Status status = status::deviceNotOpened;
    std::string text;
};

struct ListedDevice {
    ListedString serial;
    ListedString description;
};

// Reading a string opens the device, which fails without permission or while
// another program holds it; such a device is still listed.
ListedString readString(ftdi_context *ftdi, libusb_device *device, bool serial)
{
    char text[kListBufferSize] = {};
    const int result = serial
        ? ftdi_usb_get_strings2(ftdi, device, nullptr, 0, nullptr, 0, text, kListBufferSize)
        : ftdi_usb_get_strings2(ftdi, device, nullptr, 0, text, kListBufferSize, nullptr, 0);
    if (result == -4)
        return {status::deviceNotOpened, {}};
    if (result < 0)
        return {status::ioError, {}};
    return {status::ok, text};
}

Status copyListed(const std::vector<ListedDevice> &listed, std::uint32_t index,
                  ListedString ListedDevice::*which, char (&buffer)[kListBufferSize])
{
    if (index >= listed.size())
        return status::deviceNotFound;
    const ListedString &entry = listed[index].*which;
    if (entry.status != status::ok)
        return entry.status;
    const std::size_t length = std::min<std::size_t>(entry.text.size(), kListBufferSize - 1);
    std::memcpy(buffer, entry.text.data(), length);
    buffer[length] = '\0';
    return status::ok;
}

// The driver's notifier, shared by its readers: replaced from the caller's
// thread, called from theirs.
class Notifier {
public:
    void set(ReceiveNotifier notify)
    {
        std::lock_guard<std::mutex> lock(mutex);
        notify_ = std::move(notify);
    }

    void operator()()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (notify_)
            notify_();
    }

private:
    std::mutex mutex;
    ReceiveNotifier notify_;
};

class OpenDevice {
public:
    OpenDevice(FtdiContext context, std::string serialNumber, Notifier &notifier)
        : ftdi(std::move(context)), serial(std::move(serialNumber)), notify(notifier)
    {
    }
    OpenDevice(const OpenDevice &) = delete;
    OpenDevice &operator=(const OpenDevice &) = delete;

    ~OpenDevice()
    {
        stopping = true;
        if (reader.joinable())
            reader.join();
        // Releasing the interface gives the device back to the kernel's serial driver.
        ftdi_usb_close(ftdi.get());
    }

    void startReader()
    {
        // libftdi names endpoints from the chip's side: out_ep is the one we read.
        const int endpoint = ftdi->out_ep;
        const std::size_t packet = ftdi->max_packet_size > kModemStatusBytes
            ? ftdi->max_packet_size
            : kFallbackPacketSize;
        reader = std::thread(&OpenDevice::readLoop, this, ftdi->usb_dev, endpoint, packet);
    }

    // Empties the queue after the chip's receive buffer was flushed. A
    // transfer already under way may still bring bytes from before: the
    // reader drops those.
    void dropReceived()
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        ++rxPurges;
        queue.clear();
    }

    // Until such a transfer has ended. Returning earlier would let it carry
    // off, and drop, the first bytes of a reply to whatever is sent next.
    void waitOutTransferFromBeforePurge()
    {
        std::unique_lock<std::mutex> lock(queueMutex);
        transferEnded.wait(lock, [this] { return !transferUnderWay || transferRxPurges == rxPurges; });
    }

    FtdiContext ftdi;
    const std::string serial;
    std::atomic<bool> vanished{false};
    std::mutex queueMutex;
    std::deque<std::uint8_t> queue;

private:
    void readLoop(libusb_device_handle *usb, int endpoint, std::size_t packet)
    {
        // Whole packets per transfer keep the status bytes at packet starts.
        std::vector<std::uint8_t> chunk(packet * std::max<std::size_t>(1, kReaderChunk / packet));
        while (!stopping) {
            {
                std::lock_guard<std::mutex> lock(queueMutex);
                transferUnderWay = true;
                transferRxPurges = rxPurges;
            }
            int got = 0;
            const int result = libusb_bulk_transfer(usb, static_cast<unsigned char>(endpoint),
                                                    chunk.data(), static_cast<int>(chunk.size()),
                                                    &got, kReaderTimeoutMs);
            bool received = false;
            {
                std::lock_guard<std::mutex> lock(queueMutex);
                transferUnderWay = false;
                // A timed-out transfer may still have brought packets.
                if (got > 0 && transferRxPurges == rxPurges) {
                    const std::size_t before = queue.size();
                    appendRxPayload(chunk.data(), static_cast<std::size_t>(got), packet, queue);
                    received = queue.size() > before;
                }
            }
            transferEnded.notify_all();
            if (result != LIBUSB_SUCCESS && result != LIBUSB_ERROR_TIMEOUT
                && result != LIBUSB_ERROR_INTERRUPTED) {
                vanished = true;
                notify();
                return;
            }
            // Outside the queue's lock: the notifier takes locks of its own.
            if (received)
                notify();
        }
    }

    Notifier &notify;
    std::atomic<bool> stopping{false};
    std::thread reader;
    // Guarded by queueMutex.
    std::uint64_t rxPurges = 0;
    bool transferUnderWay = false;
    std::uint64_t transferRxPurges = 0;
    std::condition_variable transferEnded;
};

}  // namespace

void appendRxPayload(const std::uint8_t *data, std::size_t length, std::size_t packetSize,
                     std::deque<std::uint8_t> &queue)
{
    if (packetSize <= kModemStatusBytes)
        return;
    for (std::size_t start = 0; start < length; start += packetSize) {
        const std::size_t payloadStart = start + kModemStatusBytes;
        const std::size_t end = std::min(start + packetSize, length);
        if (payloadStart < end)
            queue.insert(queue.end(), data + payloadStart, data + end);
    }
}

struct LibFtdiDriver::Impl {
    // Resolves a handle for a call that needs a working device.
    Status device(Handle handle, OpenDevice *&found)
    {
        const auto it = open.find(handle);
        if (it == open.end())
            return status::invalidHandle;
        if (it->second->vanished)
            return status::ioError;
        found = it->second.get();
        return status::ok;
    }

    // Before the devices: their readers call it until they are joined.
    Notifier notifier;
    // Only for listing: ftdi_usb_get_strings2 borrows the context's device
    // slot, so this context never holds an open device.
    FtdiContext lister;
    std::vector<ListedDevice> listed;
    std::map<Handle, std::unique_ptr<OpenDevice>> open;
    // Never reused, so a closed handle stays invalid.
    Handle nextHandle = 1;
};

LibFtdiDriver::LibFtdiDriver() : d(std::make_unique<Impl>()) {}

LibFtdiDriver::~LibFtdiDriver() = default;

Status LibFtdiDriver::deviceCount(std::uint32_t &count)
{
    count = 0;
    d->listed.clear();
    if (!d->lister)
        d->lister.reset(ftdi_new());
    // No libusb context means no USB bus to look at, hence no devices.
    if (!d->lister)
        return status::ok;

    FoundDevices found;
    const int result = ftdi_usb_find_all(d->lister.get(), &found.list, 0, 0);
    if (result < 0)
        return findFailure(result);
    for (ftdi_device_list *node = found.list; node; node = node->next) {
        d->listed.push_back({readString(d->lister.get(), node->dev, true),
                             readString(d->lister.get(), node->dev, false)});
    }
    count = static_cast<std::uint32_t>(d->listed.size());
    return status::ok;
}

Status LibFtdiDriver::serialNumberByIndex(std::uint32_t index, char (&buffer)[kListBufferSize])
{
    return copyListed(d->listed, index, &ListedDevice::serial, buffer);
}

Status LibFtdiDriver::descriptionByIndex(std::uint32_t index, char (&buffer)[kListBufferSize])
{
    return copyListed(d->listed, index, &ListedDevice::description, buffer);
}

Status LibFtdiDriver::openBySerialNumber(const char *serial, Handle &handle)
{
    if (!serial)
        return status::invalidParameter;
    // The chip takes one claim; a second open would only fail further down.
    for (const auto &entry : d->open) {
        if (!entry.second->vanished && entry.second->serial == serial)
            return status::deviceNotOpened;
    }

    FtdiContext ftdi(ftdi_new());
    if (!ftdi)
        return status::deviceNotFound;
    ftdi->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;

    FoundDevices found;
    const int result = ftdi_usb_find_all(ftdi.get(), &found.list, 0, 0);
    if (result < 0)
        return findFailure(result);

    libusb_device *match = nullptr;
    bool unreadable = false;
    for (ftdi_device_list *node = found.list; node && !match; node = node->next) {
        char text[kMatchBufferSize] = {};
        if (ftdi_usb_get_strings2(ftdi.get(), node->dev, nullptr, 0, nullptr, 0, text,
                                  kMatchBufferSize) < 0) {
            unreadable = true;
        } else if (std::strcmp(text, serial) == 0) {
            match = node->dev;
        }
    }
    // A device we may not open could be the one asked for: say so rather than "not found".
    if (!match)
        return unreadable ? status::deviceNotOpened : status::deviceNotFound;
    if (ftdi_usb_open_dev(ftdi.get(), match) < 0)
        return status::deviceNotOpened;

    auto device = std::make_unique<OpenDevice>(std::move(ftdi), serial, d->notifier);
    try {
        device->startReader();
    } catch (const std::system_error &) {
        return status::insufficientResources;
    }
    const Handle opened = d->nextHandle++;
    d->open.emplace(opened, std::move(device));
    handle = opened;
    return status::ok;
}

Status LibFtdiDriver::close(Handle handle)
{
    // A vanished device closes like any other: the handle's resources go either way.
    if (d->open.erase(handle) == 0)
        return status::invalidHandle;
    return status::ok;
}

Status LibFtdiDriver::read(Handle handle, std::uint8_t *buffer, std::uint32_t toRead,
                           std::uint32_t &received)
{
    received = 0;
    OpenDevice *device = nullptr;
    if (const Status found = d->device(handle, device); found != status::ok)
        return found;
    if (toRead > 0 && !buffer)
        return status::invalidParameter;

    std::lock_guard<std::mutex> lock(device->queueMutex);
    auto &queue = device->queue;
    const std::size_t taken = std::min<std::size_t>(toRead, queue.size());
    std::copy_n(queue.begin(), taken, buffer);
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(taken));
    received = static_cast<std::uint32_t>(taken);
    return status::ok;
}

Status LibFtdiDriver::write(Handle handle, const std::uint8_t *buffer, std::uint32_t count,
                            std::uint32_t &written)
{
    written = 0;
    OpenDevice *device = nullptr;
    if (const Status found = d->device(handle, device); found != status::ok)
        return found;
    if (count > INT_MAX || (count > 0 && !buffer))
        return status::invalidParameter;

    const int result = ftdi_write_data(device->ftdi.get(), buffer, static_cast<int>(count));
    if (result < 0)
        return device->vanished ? status::ioError : status::failedToWrite;
    written = static_cast<std::uint32_t>(result);
    return status::ok;
}

Status LibFtdiDriver::setBaudRate(Handle handle, std::uint32_t baud)
{
    OpenDevice *device = nullptr;
    if (const Status found = d->device(handle, device); found != status::ok)
        return found;
    if (baud > INT_MAX)
        return status::invalidBaudRate;

    const int result = ftdi_set_baudrate(device->ftdi.get(), static_cast<int>(baud));
    if (result == -1)
        return status::invalidBaudRate;
    return result < 0 ? status::ioError : status::ok;
}

Status LibFtdiDriver::setDataCharacteristics(Handle handle, std::uint8_t wordLength,
                                             std::uint8_t stopBits, std::uint8_t parity)
{
    OpenDevice *device = nullptr;
    if (const Status found = d->device(handle, device); found != status::ok)
        return found;

    ftdi_bits_type bits;
    switch (wordLength) {
    case 7: bits = BITS_7; break;
    case 8: bits = BITS_8; break;
    default: return status::invalidParameter;
    }
    ftdi_stopbits_type stop;
    switch (stopBits) {
    case 0: stop = STOP_BIT_1; break;
    case 1: stop = STOP_BIT_15; break;
    case 2: stop = STOP_BIT_2; break;
    default: return status::invalidParameter;
    }
    ftdi_parity_type parityType;
    switch (parity) {
    case 0: parityType = NONE; break;
    case 1: parityType = ODD; break;
    case 2: parityType = EVEN; break;
    case 3: parityType = MARK; break;
    case 4: parityType = SPACE; break;
    default: return status::invalidParameter;
    }

    if (ftdi_set_line_property(device->ftdi.get(), bits, stop, parityType) < 0)
        return status::ioError;
    return status::ok;
}

Status LibFtdiDriver::purge(Handle handle, std::uint32_t mask)
{
    OpenDevice *device = nullptr;
    if (const Status found = d->device(handle, device); found != status::ok)
        return found;

    Status result = status::ok;
    if (mask & purgeRx) {
        if (ftdi_tciflush(device->ftdi.get()) < 0)
            result = status::ioError;
        // After the chip's flush, so that nothing the reader already had survives.
        device->dropReceived();
    }
    if ((mask & purgeTx) && ftdi_tcoflush(device->ftdi.get()) < 0)
        result = status::ioError;
    if (mask & purgeRx)
        device->waitOutTransferFromBeforePurge();
    return result;
}

Status LibFtdiDriver::queueStatus(Handle handle, std::uint32_t &rxBytes)
{
    OpenDevice *device = nullptr;
    if (const Status found = d->device(handle, device); found != status::ok)
        return found;

    std::lock_guard<std::mutex> lock(device->queueMutex);
    rxBytes = static_cast<std::uint32_t>(device->queue.size());
    return status::ok;
}

void LibFtdiDriver::setReceiveNotifier(ReceiveNotifier notify)
{
    d->notifier.set(std::move(notify));
}

Status LibFtdiDriver::readEepromWord(Handle handle, std::uint32_t wordOffset, std::uint16_t &word)
{
    OpenDevice *device = nullptr;
    if (const Status found = d->device(handle, device); found != status::ok)
        return found;
    // The request carries the offset in a 16-bit field; larger ones would wrap.
    if (wordOffset > 0xFFFF)
        return status::eepromReadFailed;

    unsigned short value = 0;
    if (ftdi_read_eeprom_location(device->ftdi.get(), static_cast<int>(wordOffset), &value) < 0)
        return status::eepromReadFailed;
    word = value;
    return status::ok;
}

}  // namespace usb
