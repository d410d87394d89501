#pragma once

#include <QString>

#include <functional>

class D2XXUnit;

// Waiting for and reading the pedal's replies, and keeping exchanges apart:
// the buffers and the driver's queues hold one message and one reply, so a
// handler that talks to the pedal first takes an ExchangeScope and gives up
// quietly when another exchange is under way.
class PedalExchange {
public:
    struct Hooks {
        std::function<void(const QString &)> printLog;
        std::function<bool()> firmwareUpgradeMode;
        std::function<void()> queryFailed;  // the main window's idle timer goes on
    };

    PedalExchange(D2XXUnit &link, Hooks hooks);

    // Waits, with the window live, until bytes are queued (true) or the queue
    // query fails or the editor is closing (false). No time limit.
    bool WaitForReply();

    // Waits, reads until the line is quiet and returns the reply: text, or in
    // firmware upgrade mode the first byte as two hex digits. Empty when the
    // wait gave up.
    QString ReadReply();

    bool busy() const { return busy_; }

    // Ends every wait, now and later: the editor is closing.
    void abort() { aborted_ = true; }

    // Runs the pending events once.
    static void processPendingEvents();

private:
    friend class ExchangeScope;

    enum class Poll { Waiting, Ready, GaveUp };
    Poll pollQueue();

    D2XXUnit &link_;
    Hooks hooks_;
    bool busy_ = false;
    bool aborted_ = false;
};

// Holds the exchange for one handler; acquired() is false when another one runs.
class ExchangeScope {
public:
    explicit ExchangeScope(PedalExchange &exchange);
    ~ExchangeScope();
    ExchangeScope(const ExchangeScope &) = delete;
    ExchangeScope &operator=(const ExchangeScope &) = delete;

    bool acquired() const { return acquired_; }

private:
    PedalExchange &exchange_;
    bool acquired_;
};
