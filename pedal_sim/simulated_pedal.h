#pragma once

#include "pedal_sim/bootloader.h"
#include "usb_link/ftdi_driver.h"
#include "pedal_sim/effect_state.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// A driver backend that behaves as one pedal on the bus, for tests and for
// trying the editor without hardware. Everything runs on the caller's thread.
namespace sim {

// FT230X-like EEPROM: 128 words. The manufacturer text runs from word 81 and
// ends in "$", the description follows up to word 103, the serial number
// fills words 105 to 112 (two characters a word, high byte first).
using EepromImage = std::array<std::uint16_t, 128>;
EepromImage makeEepromImage(const QByteArray &manufacturer, const QByteArray &description,
                            const QByteArray &serialNumber);

struct DeviceInfo {
    QByteArray serialNumber;
    QByteArray description;
    EepromImage eeprom;
};

// Default device: serial "KV230X01", description "FT230X Basic UART".
DeviceInfo defaultPedalDevice();

// A reply the pedal sends: the first part becomes readable once the host has
// queried the receive queue afterPolls times; each further part once the host
// has read everything of the part before it.
struct Reply {
    std::vector<QByteArray> parts;
    int afterPolls = 0;

    static Reply whole(const QByteArray &bytes, int afterPolls = 0) { return {{bytes}, afterPolls}; }
};

// Turns the bytes the pedal would answer into the reply it sends (nullopt: none).
using ReplyShaper = std::function<std::optional<Reply>(const QByteArray &answer)>;

enum class Call {
    deviceCount, serialNumberByIndex, descriptionByIndex, openBySerialNumber, close,
    read, write, setBaudRate, setDataCharacteristics, purge, queueStatus, readEepromWord
};

class SimulatedPedal : public usb::Driver {
public:
    SimulatedPedal();  // one pedal: defaultPedalDevice()
    ~SimulatedPedal() override;

    // The bus.
    void setDevices(std::vector<DeviceInfo> devices);  // listing order
    const std::vector<DeviceInfo> &devices() const { return devices_; }
    QByteArray openedSerialNumber() const;  // empty while none is open
    bool isOpen() const { return openHandle_ != 0; }
    // The pedal vanishes: it lists no more, and every call on its handle fails
    // with ioError; close still releases the handle.
    void dropOffBus();
    // As a real chip may: what the pedal sent until the handle closed stays
    // queued for the next opening, instead of going with the handle.
    void setKeepsReceivedWhileClosed(bool keeps) { keepsReceived_ = keeps; }

    // Failure injection.
    // The next `times` calls of `call`, after `skip` successful ones, return `status`.
    void failCall(Call call, usb::Status status, int skip = 0, int times = 1);

    // The byte level.
    const QByteArray &written() const { return written_; }  // everything the host wrote
    void clearWritten() { written_.clear(); }
    void queueReply(const Reply &reply);   // a scripted reply, after any queued before
    void setSilent(bool silent);           // the pedal's own answers are suppressed
    // The pedal's own answers pass through `shaper`: the next one only, or
    // every one until the shaper is replaced; nullptr sends them as they are.
    enum class Shaping { nextAnswer, everyAnswer };
    void shapeAnswers(ReplyShaper shaper, Shaping how = Shaping::nextAnswer);
    int purgeCount(std::uint32_t mask) const;  // how often the host purged rx (1) or tx (2)
    // Told after each read that took bytes, with their count.
    void setReadHook(std::function<void(std::uint32_t count)> hook) { readHook_ = std::move(hook); }
    std::uint32_t baudRate() const { return baud_; }
    std::array<std::uint8_t, 3> dataCharacteristics() const { return dataChars_; }

    // Pedal behaviour.
    // Bootloader mode: every byte the host writes goes to the bootloader, which
    // restarts each time the mode is switched on (its flash stays). A Go it
    // acknowledges and a leave fault end the mode; a dropOffBus fault drops the
    // pedal off the bus.
    // The sync byte 0x7F is answered with syncAnswer (0x79 unless told
    // otherwise; nullopt: no answer).
    void setBootloaderMode(bool on);
    bool bootloaderMode() const { return bootloader_; }
    void setSyncAnswer(std::optional<std::uint8_t> answer);
    Bootloader &bootloader() { return loader_; }

    // Effect upload: an image whose first byte is 0x00; its length comes from
    // bytes 0 to 2, or the upload ends when the line goes quiet (the host polls
    // or reads before the stated length arrived). The pedal then answers with
    // the upload reply: by default "Upload OK: " and the byte count in decimal
    // and CR LF; nullopt means no answer.
    void setUploadReply(std::optional<Reply> reply);
    int uploadCount() const { return uploadCount_; }
    const QByteArray &lastUpload() const { return lastUpload_; }
    // The 24 parameter addresses of the last upload (bytes 3-34 and 49-64).
    const std::array<std::uint16_t, 24> &parameterAddresses() const { return effect_.parameterAddresses(); }

    // The effect it runs: the last upload starts it afresh, the effect
    // messages change it and are answered from it.
    EffectState &effect() { return effect_; }
    const EffectState &effect() const { return effect_; }

    // Both ways take the time the line needs at 115200 baud 8N1 (11520
    // bytes/s). A write waits until the line has sent the bytes before it and
    // returns once its own are on the line but the last, which the chip holds
    // while the line sends it. A reply part becomes readable whole once its
    // last byte is in, as the chip hands a short reply over in one packet.
    void setLineRateTiming(bool on) { lineRate_ = on; }

    // Every byte each way, with direction and milliseconds since the trace began.
    bool setTraceFile(const QString &path);

    // The usb::Driver calls.
    usb::Status deviceCount(std::uint32_t &count) override;
    usb::Status serialNumberByIndex(std::uint32_t index, char (&buffer)[usb::kListBufferSize]) override;
    usb::Status descriptionByIndex(std::uint32_t index, char (&buffer)[usb::kListBufferSize]) override;
    usb::Status openBySerialNumber(const char *serial, usb::Handle &handle) override;
    usb::Status close(usb::Handle handle) override;
    usb::Status read(usb::Handle handle, std::uint8_t *buffer, std::uint32_t toRead,
                     std::uint32_t &received) override;
    usb::Status write(usb::Handle handle, const std::uint8_t *buffer, std::uint32_t count,
                      std::uint32_t &written) override;
    usb::Status setBaudRate(usb::Handle handle, std::uint32_t baud) override;
    usb::Status setDataCharacteristics(usb::Handle handle, std::uint8_t wordLength,
                                       std::uint8_t stopBits, std::uint8_t parity) override;
    usb::Status purge(usb::Handle handle, std::uint32_t mask) override;
    usb::Status queueStatus(usb::Handle handle, std::uint32_t &rxBytes) override;
    usb::Status readEepromWord(usb::Handle handle, std::uint32_t wordOffset,
                               std::uint16_t &word) override;
    // Told when a reply is on its way (at once, and again when its bytes are
    // in), when a late reply is due to be polled for, and when the pedal goes.
    void setReceiveNotifier(usb::ReceiveNotifier notify) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Failure {
        usb::Status status;
        int skip;
        int times;
    };

    std::optional<usb::Status> injectedFailure(Call call);
    usb::Status checkHandle(usb::Handle handle) const;
    usb::Status refused(Call call, usb::Handle handle);
    void hostWrote(const QByteArray &bytes);
    void lineQuiet();
    void finishUpload();
    void answer(const Reply &reply);
    void releaseReplies();
    void send(const QByteArray &part, Clock::time_point earliest);
    void bytesIn();
    void noticeLater();
    void notify();
    void trace(const char *direction, const QByteArray &bytes);

    std::vector<DeviceInfo> devices_;
    std::map<Call, std::deque<Failure>> failures_;
    usb::Handle openHandle_ = 0;
    usb::Handle nextHandle_;
    DeviceInfo openDevice_{};  // a copy: the listing may change while it is open
    bool dropped_ = false;
    bool keepsReceived_ = false;

    QByteArray written_;
    struct Pending {
        Reply reply;
        Clock::time_point answeredAt;
    };
    struct OnLine {
        QByteArray part;
        Clock::time_point inAt;  // its last byte is in
    };
    QByteArray rxQueue_;                // readable now
    std::deque<OnLine> onLine_;         // sent at line rate, not all in yet
    std::deque<QByteArray> partsLeft_;  // of the reply being delivered
    std::deque<Pending> pending_;       // replies not started yet
    int headPolls_ = 0;                 // queue queries while pending_.front() waited
    std::map<std::uint32_t, int> purges_;
    std::uint32_t baud_ = 0;
    std::array<std::uint8_t, 3> dataChars_{};

    bool silent_ = false;
    std::function<void(std::uint32_t)> readHook_;
    ReplyShaper shaper_;
    bool shapeOnce_ = true;
    bool bootloader_ = false;
    Bootloader loader_;
    std::optional<Reply> uploadReply_;
    bool customUploadReply_ = false;

    QByteArray incoming_;  // the message being received
    int uploadCount_ = 0;
    QByteArray lastUpload_;
    EffectState effect_;

    bool lineRate_ = false;
    Clock::time_point lineFreeAt_;       // host to pedal
    Clock::time_point replyLineFreeAt_;  // pedal to host
    Clock::time_point answerAt_;         // when the pedal has what the host writes
    Clock::duration wokeLate_{};         // how far its own late wake-ups put the host behind the line
    usb::ReceiveNotifier notifier_;
    QTimer noticeTimer_;
    QFile traceFile_;
    QElapsedTimer traceClock_;
};

}  // namespace sim
