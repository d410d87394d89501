#pragma once

#include "protocol/command_steps.h"
#include "protocol/pedal_exchange.h"
#include "usb_link/D2XXUnit.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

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

using TextReceived = std::function<void(const QString &)>;

// Logs the image's size, sends it in one write, logs "write to device", runs
// steps.sent, then reads the pedal's answer until the line is quiet. After
// each read that brought bytes, onStatus gets the first 17 bytes of the
// receive buffer as 8-bit text, whatever that read brought. False when
// nothing was read: the wait gave up, or the link closed before the first
// read. An image that does not fit the transmit buffer or is damaged raises
// EditorError (naming `name`) before anything is sent.
bool UploadEffect(PedalExchange::Session &session, const EffectImage &image, const QString &name,
                  const CommandSteps &steps, const TextReceived &onStatus);

// The hidden test upload: the text's pairs as they convert, the whole pair
// count written whatever the conversion stopped at (written() gets the pairs
// converted); none sent without a text. Then waits for the pedal and reads
// until the line is quiet; after each read that brought bytes, onReceived
// gets the whole receive buffer as 8-bit text. False when nothing was read.
// A text of more pairs than the transmit buffer holds raises EditorError.
bool UploadTestFile(PedalExchange::Session &session, const std::optional<QString> &text,
                    const std::function<void(int converted)> &written, const TextReceived &onReceived);

// The largest test file whose text the transmit buffer can take: 65536 pairs
// and an odd last character (ignored), four bytes a character in the widest
// encoding a text file comes in, behind the four-byte mark that names it.
// A larger file is not read.
constexpr qint64 kTestFileLimit = 4 + 4 * (2 * qint64(D2XXUnit::kBufferSize) + 1);

}  // namespace protocol
