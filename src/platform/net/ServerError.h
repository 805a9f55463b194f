#pragma once
// A failure reported by the application server (or the transport to it).

#include <QString>
#include <QStringList>
#include <stdexcept>

#include "Protocol.h"

namespace platform {

class ServerError : public std::runtime_error {
public:
    using ErrorCode = shopdesk::protocol::ErrorCode;

    // status: the HTTP status of the answer, 0 when the server could not be reached.
    ServerError(const QString& message, int status = 0, int item = -1, ErrorCode code = ErrorCode::None,
                QStringList columns = {})
        : std::runtime_error(message.toStdString()),
          m_message(message),
          m_status(status),
          m_item(item),
          m_code(code == ErrorCode::None ? shopdesk::protocol::errorCodeForStatus(status) : code),
          m_columns(std::move(columns)) {}
    QString message() const { return m_message; }
    int status() const { return m_status; }
    bool isTransportError() const { return m_status == 0; }
    int item() const { return m_item; }  // the failing item of a batch, -1 otherwise
    // The failing row of a batch item with rows of values (from 0), -1 otherwise.
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }
    // Why the server refused; decide by this, never by the message text.
    ErrorCode code() const { return m_code; }
    // The columns of a violated unique key (code DuplicateKey).
    const QStringList& columns() const { return m_columns; }
    bool isNotSignedIn() const { return m_code == ErrorCode::NotSignedIn; }

private:
    QString m_message;
    int m_status;
    int m_item;
    int m_row = -1;
    ErrorCode m_code;
    QStringList m_columns;
};

// The server's certificate is not one this workstation trusts: nothing was
// sent over the connection. `presented` is the SHA-256 fingerprint of the
// certificate the server showed ("AB:CD:..."); `pinned` the one trusted for
// this address before (empty: first contact).
class UntrustedCertificate : public ServerError {
public:
    UntrustedCertificate(const QString& message, QString presented, QString pinned)
        : ServerError(message), m_presented(std::move(presented)), m_pinned(std::move(pinned)) {}
    QString presented() const { return m_presented; }
    QString pinned() const { return m_pinned; }
    bool changed() const { return !m_pinned.isEmpty(); }

private:
    QString m_presented;
    QString m_pinned;
};

}  // namespace platform
