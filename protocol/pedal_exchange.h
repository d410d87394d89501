#pragma once

#include "usb_link/D2XXUnit.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace protocol {

// The one way to the pedal. The shared buffers and the driver's queues hold
// one message and one reply, so bytes go out only through a Session, and only
// one Session that can still talk exists at a time: a handler takes it with
// begin(), talks, and lets it go at the end of its scope. Short sends from
// the parameter window that meet a running exchange are held and go out when
// it ends.
//
// It also knows what the link is and what happened on it, so that windows ask
// rather than keep flags of their own: each opening of the device, the peer
// fixed when it opened, an answer still due to a wait that a Disconnect cut
// off, whether the driver said the device is gone, and which devices'
// flash a firmware run left changed.
class PedalExchange {
public:
    struct Hooks {
        std::function<void(const QString &)> printLog;
        std::function<void()> queryFailed;  // the main window's idle timer goes on
        std::function<void(int milliseconds)> pausingBetweenReads;  // told before each such pause
    };

    // Which held send a newer one replaces: one per control and kind.
    struct ShortKey {
        enum Kind { Value, Minimum, Maximum };
        int control;
        Kind kind;
        bool operator<(const ShortKey &other) const
        {
            return std::pair(control, kind) < std::pair(other.control, other.kind);
        }
    };

    class Session;

    // Who an exchange talks to. Held short sends never follow an exchange
    // with the bootloader: they would reach it as commands.
    enum class Peer { Pedal, Bootloader };

    PedalExchange(usb::Driver &driver, D2XXUnit::MessageBox showMessage, Hooks hooks);
    ~PedalExchange();
    PedalExchange(const PedalExchange &) = delete;
    PedalExchange &operator=(const PedalExchange &) = delete;

    // The link for one exchange with `peer`; empty while another exchange
    // runs, and for the pedal while the link's peer is its bootloader, which
    // would take the pedal's messages for commands of its own (a log line
    // says so). A session cut off by Disconnect no longer holds the link.
    std::optional<Session> begin(Peer peer = Peer::Pedal);
    bool busy() const;
    // Moves on at each Connect and each Disconnect: a link that is not at the
    // same opening as before a wait was closed during it.
    std::uint64_t linkOpening() const { return linkOpening_; }
    // Whom the open link talks to: the pedal from its opening on, its
    // bootloader once a greeting found one, until Disconnect. Empty while no
    // link is open.
    std::optional<Peer> linkPeer() const { return linkPeer_; }
    bool toBootloader() const { return linkPeer_ == Peer::Bootloader; }
    // The open device's bootloader was sent an erase, and no run has written
    // a whole image and its record since: its flash may hold only part of a
    // firmware. Kept for each device across Disconnect and Connect, as the
    // flash keeps what it holds.
    bool flashMayBePartial() const;

    // Written now, or, while an exchange runs, held until it ends: the latest
    // message of each key, in key order; dropped, with a log line, while the
    // link's peer is the bootloader, when the exchange it met talked to the
    // bootloader, or when the link is closed meanwhile. Nothing is read back.
    void sendShort(ShortKey key, const QByteArray &message, bool purgeTxFirst);

    // Ends every wait, now and later: the editor is closing.
    void abort();
    bool aborted() const { return aborted_; }

    // The device itself: listing, opening, closing and its EEPROM. None of
    // these sends the pedal a byte.
    const D2XXUnit &link() const { return link_; }
    void showUsbErrors() { link_.ShowUsbErrors = true; }
    void setSerialSettings(std::uint32_t baudRate, std::uint8_t wordLength, std::uint8_t stopBits,
                           std::uint8_t parity);
    usb::Status GetFTDeviceCount() { return link_.GetFTDeviceCount(); }
    usb::Status GetFTDeviceSerialNo(std::uint32_t index) { return link_.GetFTDeviceSerialNo(index); }
    usb::Status GetFTDeviceDescription(std::uint32_t index) { return link_.GetFTDeviceDescription(index); }
    usb::Status Open_USB_Device_By_Serial_Number(const QString &serialNumber);
    void applySerialSettings();
    // A session that began on the link closed here is cut off: it sends,
    // reads and waits for nothing more, and short sends held for it go.
    usb::Status UsbClose();
    // The word read, whatever the read's status: a failed read leaves the last one.
    std::uint16_t readEepromWord(std::uint32_t wordOffset);

    // How long after a message the pedal's answer to it may still come.
    static constexpr int kLateAnswerMs = 1000;

    // Runs the pending events once.
    static void processPendingEvents();
    // Blocks the thread for at least the given time, and barely longer; no
    // events run meanwhile.
    static void pause(int milliseconds);
    // The same pause, with `during` done first inside it: work that would
    // otherwise lengthen the exchange.
    static void pause(int milliseconds, const std::function<void()> &during);

private:
    using Clock = std::chrono::steady_clock;
    struct Held {
        QByteArray message;
        bool purgeTxFirst;
    };
    // An answer that may still come for a wait a Disconnect cut off: until
    // when, and on which opening that wait was.
    struct LateAnswer {
        Clock::time_point until;
        std::uint64_t opening;
    };

    enum class Poll { Waiting, Ready, GaveUp, QueryFailed };
    Poll pollQueue(const Session &session);
    void writeShort(const Held &held);
    // The message at the start of the transmit buffer, then one write.
    void transmit(const QByteArray &message, bool purgeTxFirst);
    void sendHeld();
    void dropHeld(const QString &logLine);  // %1: how many
    void release(const Session &session);
    // Whether a failed driver call gets its box: the first failure that says
    // the device is gone does, nothing after it in the same exchange.
    bool reportFailure(usb::Status status);
    bool sessionRuns() const { return session_ != 0; }
    bool sessionCutOff() const { return sessionRuns() && sessionOpening_ != linkOpening_; }

    // Where the driver's notifications land, from whatever thread they come:
    // on this object's thread, as one queued call however many came meanwhile.
    struct WakeLine;
    std::shared_ptr<WakeLine> wakeLine_;
    usb::ReceiveNotifier wake_;
    std::function<void()> onWake_;  // the running wait's check; empty while none waits

    D2XXUnit link_;
    Hooks hooks_;
    // Which opening of the device the link is: a Connect or a Disconnect starts another.
    std::uint64_t linkOpening_ = 0;
    std::optional<Peer> linkPeer_;
    QString linkSerial_;                // the open device's
    std::set<QString> partialFlashes_;  // serial numbers
    std::uint64_t session_ = 0;  // the session that holds the link; 0: none
    std::uint64_t lastSession_ = 0;
    std::uint64_t sessionOpening_ = 0;  // the opening it began on
    Peer sessionPeer_ = Peer::Pedal;
    std::optional<Clock::time_point> sessionWroteAt_;  // its last write
    bool shortSending_ = false;
    // The driver said the device is gone during the running exchange.
    bool lost_ = false;
    std::optional<LateAnswer> lateAnswer_;
    bool aborted_ = false;
    std::map<ShortKey, Held> held_;
};

class PedalExchange::Session {
public:
    Session(Session &&other) noexcept;
    Session &operator=(Session &&) = delete;
    Session(const Session &) = delete;
    ~Session();

    // Places the message at the start of the transmit buffer and writes it in
    // one write, after purging the transmit queue when asked to.
    enum class Purge { None, TxFirst };
    void write(const QByteArray &message, Purge purge = Purge::None);
    // Converts hex pairs into the transmit buffer and writes `count` bytes,
    // whatever the conversion stopped at; returns the pairs converted.
    int writeHex(QStringView hexText, int count);

    // Waits, with the window live, until bytes are queued (true) or the queue
    // query fails, the editor is closing or limitMs have passed (false).
    // No time limit unless one is given.
    bool WaitForReply(std::optional<int> limitMs = std::nullopt);
    // The last wait gave up because the driver's queue query failed: no
    // answer can be seen while it fails.
    bool queryFailed() const { return queryFailed_; }
    // Everything queued, at the start of the receive buffer; the count read.
    std::uint32_t read(std::int32_t requestedCount = D2XXUnit::kBufferSize);
    const std::array<std::uint8_t, D2XXUnit::kBufferSize> &inBuffer() const;
    // Reads until a read brings nothing, the window live between reads.
    // onRead gets each read's count (the bytes at the start of inBuffer()).
    // After every read, the last included, pauses pauseMs unless the replies
    // are the bootloader's at that pass. Returns the bytes read in all.
    quint64 readUntilQuiet(int pauseMs, const std::function<void(std::uint32_t)> &onRead);
    // Waits, reads until the line is quiet and returns the reply: text, or
    // the bootloader's first byte as two hex digits. Empty when the wait gave
    // up.
    QString ReadReply(std::optional<int> limitMs = std::nullopt);
    void purgeTx();
    void purgeRx();

    void log(const QString &text) const;
    // Replies read as the bootloader's (two hex digits, no pauses between
    // reads) in an exchange with the bootloader, the pedal's (text, with
    // their pauses) in one with the pedal, whatever Upgrade Mode says now.
    bool readsAsBootloader() const { return peer_ == Peer::Bootloader; }
    // The bootloader answered the greeting: the link's peer is the
    // bootloader until Disconnect.
    void greeted();
    // The bootloader is sent the erase of its flash; it took the whole image
    // and its record. What flashMayBePartial() says of the device the
    // session began on.
    void eraseSent();
    void flashWhole();

    // The user closed the link (Disconnect, and perhaps a new Connect) since
    // this session began.
    bool cutOff() const;
    // The driver said, during this exchange, that the device is gone (an
    // I/O error, the device not found); its box was the last one shown.
    bool linkLost() const;
    // Cut off, lost, or the editor closing: from then on nothing is sent,
    // read or purged, and a wait gives up at once.
    bool ended() const;

private:
    friend class PedalExchange;
    Session(PedalExchange &exchange, std::uint64_t id, std::uint64_t opening, Peer peer)
        : exchange_(&exchange), id_(id), opening_(opening), peer_(peer)
    {
    }
    bool holdsLink() const;
    // The first write on a later opening than a wait a Disconnect cut off
    // lets that wait's answer come and go first.
    void dropLateAnswer();

    PedalExchange *exchange_;
    std::uint64_t id_;
    std::uint64_t opening_;
    Peer peer_;
    bool queryFailed_ = false;
};

}  // namespace protocol
