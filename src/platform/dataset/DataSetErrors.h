#pragma once
// Errors raised by client data sets.

#include <QString>
#include <stdexcept>

namespace platform {

// A data-set operation was refused (text too long, required field empty,
// wrong state, unknown field ...). The message is meant for the user.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Silent cancel of the running operation: an event handler (before post,
// before delete ...) throws it to stop the operation without a message.
class AbortOperation : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

}  // namespace platform
