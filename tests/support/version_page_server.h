#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>

// An HTTPS server on 127.0.0.1 for the version check. Its certificate comes
// from an authority made afresh for each server (openssl, in a temporary
// folder); a client trusts it only when told to. It offers HTTP/2 as well as
// HTTP/1.1 but speaks only HTTP/1.1. Every request gets the answer last set,
// delivered as last set.
class VersionPageServer : public QObject {
public:
    enum class Delivery {
        Whole,             // the answer, then the connection closed cleanly
        CutAfterHead,      // the head and half the body, then closed cleanly
        DroppedAfterHead,  // the head and half the body, then dropped without closing the secure channel
        StallAfterHead,    // the head, then nothing, the connection kept open
        Silent,            // the request read, nothing sent back, the connection kept open
    };

    VersionPageServer();

    // Empty when the certificates could not be made or nothing listens.
    QString setupError() const { return setupError_; }

    QString hostSetting() const;  // "127.0.0.1:<port>"
    QSslCertificate authority() const { return authority_; }

    void answer(int status, const QByteArray &reason, const QByteArray &body);
    void deliver(Delivery delivery) { delivery_ = delivery; }

    QList<QByteArray> requests;  // each request's head, as received
    int connections = 0;         // also those whose handshake failed

private:
    bool makeCertificates();
    void serve();

    QTemporaryDir folder_;
    QSslServer server_;
    QSslCertificate authority_;
    QString setupError_;
    QByteArray head_;
    QByteArray body_;
    Delivery delivery_ = Delivery::Whole;
};

// A loopback port where nothing listens.
quint16 closedLoopbackPort();
