// The libftdi1 functions the backend calls, answered by the fake bus. Return
// codes are libftdi1's own for the same situations.

#include "fake_chip.h"

#include <ftdi.h>

#include <algorithm>
#include <cstring>

using fake_ftdi::BusState;
using fake_ftdi::Chip;

namespace {

// The bus pointer comes from the libusb_context made in ftdi_new, so usb_ctx must be set.
BusState &busOf(const ftdi_context *ftdi)
{
    return *ftdi->usb_ctx->bus;
}

// As libusb_get_string_descriptor_ascii: cut to the buffer, always terminated.
void copyString(const std::string &text, char *buffer, int length)
{
    // A null buffer or a length of zero or less writes nothing. Example: "ABCDEF" into length 4
    // copies 3 characters and puts the terminator at index 3.
    if (!buffer || length <= 0)
        return;
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

// The open device's chip, or null when the context has none open.
Chip *openChip(const ftdi_context *ftdi)
{
    // usb_dev is set only by ftdi_usb_open_dev and cleared by ftdi_usb_close.
    return ftdi && ftdi->usb_dev ? &ftdi->usb_dev->device->chip : nullptr;
}

// Runs `work` on the chip of an open context under the bus's lock, with the
// libftdi codes of the call for no open device and for a device gone.
template <typename Work>
int onPresentChip(ftdi_context *ftdi, int notOpen, int gone, Work work)
{
    Chip *chip = openChip(ftdi);
    if (!chip)
        return notOpen;
    BusState &bus = busOf(ftdi);
    std::lock_guard<std::mutex> lock(bus.mutex);
    // Checked under the lock, because unplug and the transfer path change presence from other
    // threads.
    if (!chip->present)
        return gone;
    return work(*chip, bus);
}

}  // namespace

ftdi_context *ftdi_new(void)
{
    BusState *bus = fake_ftdi::installedBus();
    // Without a bus libusb_init fails, and so does ftdi_new.
    if (!bus)
        return nullptr;
    // Value-initialized, so usb_dev stays null until an open sets it.
    auto *ftdi = new ftdi_context{};
    ftdi->usb_ctx = new libusb_context{bus};
    ftdi->usb_read_timeout = 5000;
    ftdi->usb_write_timeout = 5000;
    ftdi->type = TYPE_BM;
    ftdi->baudrate = -1;
    ftdi->readbuffer_chunksize = 4096;
    ftdi->writebuffer_chunksize = 4096;
    ftdi->interface = 0;
    ftdi->index = INTERFACE_A;
    ftdi->in_ep = 0x02;
    // libusb_bulk_transfer accepts only this endpoint and logs any other as misuse.
    ftdi->out_ep = fake_ftdi::kInEndpoint;
    ftdi->module_detach_mode = AUTO_DETACH_SIO_MODULE;
    std::lock_guard<std::mutex> lock(bus->mutex);
    // Counted so that TearDown can check every context was freed.
    ++bus->contexts;
    return ftdi;
}

int ftdi_usb_close(ftdi_context *ftdi)
{
    if (!ftdi || !ftdi->usb_ctx)
        return -3;
    // Closing a context with nothing open succeeds and changes no state.
    if (!ftdi->usb_dev)
        return 0;
    BusState &bus = busOf(ftdi);
    std::lock_guard<std::mutex> lock(bus.mutex);
    Chip &chip = ftdi->usb_dev->device->chip;
    // Releasing the interface of a device that is gone fails, but the handle goes all the same.
    const int result = chip.present ? 0 : -1;
    chip.claimed = false;
    // A transfer still running is recorded as misuse, but the close goes on.
    if (ftdi->usb_dev->transfersUnderWay > 0)
        bus.misuses.push_back("handle closed while a transfer on it was under way");
    // The handle object stays in bus.handles marked closed, so a later transfer on it is caught
    // rather than touching freed memory.
    ftdi->usb_dev->open = false;
    ftdi->usb_dev = nullptr;
    bus.changed.notify_all();
    return result;
}

void ftdi_free(ftdi_context *ftdi)
{
    if (!ftdi)
        return;
    // Closing happens before the lock below is taken, since ftdi_usb_close locks the same
    // non-recursive mutex itself.
    ftdi_usb_close(ftdi);
    BusState &bus = busOf(ftdi);
    {
        std::lock_guard<std::mutex> lock(bus.mutex);
        --bus.contexts;
    }
    delete ftdi->usb_ctx;
    delete ftdi;
}

// Builds the list in plug order through a tail pointer, skipping absent chips; the vendor and
// product arguments are ignored. With no devices it returns 0 and a null list.
int ftdi_usb_find_all(ftdi_context *ftdi, ftdi_device_list **devlist, int, int)
{
    if (!ftdi || !devlist)
        return -1;
    BusState &bus = busOf(ftdi);
    std::lock_guard<std::mutex> lock(bus.mutex);
    ftdi_device_list **tail = devlist;
    *tail = nullptr;
    int count = 0;
    for (const auto &device : bus.devices) {
        if (!device->chip.present)
            continue;
        *tail = new ftdi_device_list{nullptr, device.get()};
        tail = &(*tail)->next;
        ++count;
    }
    return count;
}

void ftdi_list_free(ftdi_device_list **devlist)
{
    if (!devlist)
        return;
    // Frees node by node, leaving *devlist null at the end.
    while (ftdi_device_list *node = *devlist) {
        *devlist = node->next;
        delete node;
    }
}

int ftdi_usb_get_strings2(ftdi_context *ftdi, libusb_device *dev, char *manufacturer, int mnf_len,
                          char *description, int desc_len, char *serial, int serial_len)
{
    if (!ftdi || !dev)
        return -1;
    BusState &bus = busOf(ftdi);
    std::lock_guard<std::mutex> lock(bus.mutex);
    // libftdi1 reads through the context's open device when it has one, whatever dev says.
    const Chip *chip = openChip(ftdi);
    if (!chip)
        chip = &dev->chip;
    if (!chip->present)
        return -4;
    copyString("FTDI", manufacturer, mnf_len);
    copyString(chip->description, description, desc_len);
    copyString(chip->serial, serial, serial_len);
    return 0;
}

int ftdi_usb_open_dev(ftdi_context *ftdi, libusb_device *dev)
{
    if (!ftdi || !ftdi->usb_ctx)
        return -8;
    BusState &bus = busOf(ftdi);
    std::lock_guard<std::mutex> lock(bus.mutex);
    Chip &chip = dev->chip;
    // A chip that is absent fails with -4 before its claim is looked at.
    if (!chip.present)
        return -4;
    // The interface takes one claim.
    if (chip.claimed)
        return -5;
    chip.claimed = true;
    // Each open makes a new handle owned by the bus, kept after close for misuse checks.
    bus.handles.push_back(std::make_unique<libusb_device_handle>());
    bus.handles.back()->device = dev;
    ftdi->usb_dev = bus.handles.back().get();
    ftdi->type = TYPE_230X;
    ftdi->max_packet_size = fake_ftdi::kPacketSize;
    ftdi->baudrate = 9600;
    return 0;
}

int ftdi_set_baudrate(ftdi_context *ftdi, int baudrate)
{
    Chip *chip = openChip(ftdi);
    if (!chip)
        return -3;
    BusState &bus = busOf(ftdi);
    std::lock_guard<std::mutex> lock(bus.mutex);
    // The range is checked before presence, so an out-of-range rate gets -1 even on a device that
    // is gone.
    if (baudrate < 183 || baudrate > 3000000)
        return -1;
    if (!chip->present)
        return -2;
    chip->baudRate = baudrate;
    ftdi->baudrate = baudrate;
    return 0;
}

int ftdi_set_line_property(ftdi_context *ftdi, ftdi_bits_type bits, ftdi_stopbits_type sbit,
                           ftdi_parity_type parity)
{
    // Like the other setters, this returns -2 with no device open and -1 when the device is gone.
    return onPresentChip(ftdi, -2, -1, [&](Chip &chip, BusState &) {
        chip.bits = bits;
        chip.stopBits = sbit;
        chip.parity = parity;
        return 0;
    });
}

int ftdi_tciflush(ftdi_context *ftdi)
{
    return onPresentChip(ftdi, -2, -1, [&](Chip &chip, BusState &bus) {
        chip.rxPackets.clear();
        ++chip.rxFlushes;
        bus.changed.notify_all();
        return 0;
    });
}

int ftdi_tcoflush(ftdi_context *ftdi)
{
    return onPresentChip(ftdi, -2, -1, [&](Chip &chip, BusState &bus) {
        chip.txBuffer.clear();
        ++chip.txFlushes;
        bus.changed.notify_all();
        return 0;
    });
}

int ftdi_write_data(ftdi_context *ftdi, const unsigned char *buf, int size)
{
    // -666 is the result with no device open; on success every byte is accepted and size is
    // returned.
    return onPresentChip(ftdi, -666, -1, [&](Chip &chip, BusState &bus) {
        chip.txBuffer.insert(chip.txBuffer.end(), buf, buf + size);
        bus.changed.notify_all();
        return size;
    });
}

int ftdi_read_eeprom_location(ftdi_context *ftdi, int eeprom_addr, unsigned short *eeprom_val)
{
    return onPresentChip(ftdi, -2, -1, [&](Chip &chip, BusState &) {
        ++chip.eepromReads;
        // The request carries the address in a 16-bit field.
        const auto address = static_cast<std::uint16_t>(eeprom_addr);
        // The cast keeps the low 16 bits, so address 65539 reads word 3; an address past the words
        // set returns -1, though the read is still counted.
        if (address >= chip.eeprom.size())
            return -1;
        *eeprom_val = chip.eeprom[address];
        return 0;
    });
}
