#pragma once
// A bill operation that the server or a check refused; the message is the
// text the user sees.

#include <QString>
#include <stdexcept>

class BillRefusal : public std::runtime_error {
public:
    explicit BillRefusal(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
