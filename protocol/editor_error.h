#pragma once

#include <QString>

#include <stdexcept>

namespace protocol {

// An error that ends the current handler and is shown in the standard error box.
class EditorError : public std::runtime_error {
public:
    explicit EditorError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

}  // namespace protocol
