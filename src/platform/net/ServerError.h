#pragma once
// A failure reported by the application server (or the transport to it).

#include <QString>
#include <stdexcept>

namespace platform {

class ServerError : public std::runtime_error {
public:
    // status: the HTTP status of the answer, 0 when the server could not be reached.
    ServerError(const QString& message, int status = 0, int item = -1)
        : std::runtime_error(message.toStdString()), m_message(message), m_status(status), m_item(item) {}
    QString message() const { return m_message; }
    int status() const { return m_status; }
    bool isTransportError() const { return m_status == 0; }
    int item() const { return m_item; }  // the failing item of a batch, -1 otherwise

private:
    QString m_message;
    int m_status;
    int m_item;
};

}  // namespace platform
