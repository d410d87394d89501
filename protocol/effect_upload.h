#pragma once

#include "protocol/pedal_exchange.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace protocol {

// An effect program image, converted from its hex text. It goes out only
// when every pair converted: a damaged image would send whatever the
// transmit buffer held behind the good bytes.
struct EffectImage {
    QByteArray bytes;  // the bytes converted, up to the first pair that is not hex
    int pairs = 0;     // what the text claims: its length div 2

    static EffectImage fromHex(QStringView hexText);
    bool whole() const { return bytes.size() == pairs; }
};

// After the image went out: waits for the pedal's answer and reads until the
// line is quiet. After each read that brought bytes, onStatus gets the first
// 17 bytes of the receive buffer as 8-bit text, whatever that read brought.
// False when the wait gave up.
bool ReadUploadReply(PedalExchange::Session &session, const std::function<void(const QString &)> &onStatus);

}  // namespace protocol
