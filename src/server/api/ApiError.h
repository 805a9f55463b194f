#pragma once
// A request the server cannot serve: the HTTP status to answer with, the
// machine-readable code of the protocol and the message for the person.

#include <QJsonObject>
#include <stdexcept>
#include <string>

#include "Protocol.h"

namespace server {

class ApiError : public std::runtime_error {
public:
    using ErrorCode = shopdesk::protocol::ErrorCode;

    // The code is the one named in extra's "code", else it follows from the
    // status (400 bad request, 401 not signed in ...).
    ApiError(int status, const std::string& message, QJsonObject extra = {})
        : ApiError(codeOf(status, extra), status, message, std::move(extra)) {}
    ApiError(ErrorCode code, int status, const std::string& message, QJsonObject extra = {})
        : std::runtime_error(message), status_(status), code_(code), extra_(std::move(extra)) {}
    int status() const { return status_; }
    ErrorCode code() const { return code_; }
    const QJsonObject& extra() const { return extra_; }
    // The answer body: {"error": message, "code": name} plus the extra keys.
    QJsonObject body() const;

private:
    static ErrorCode codeOf(int status, const QJsonObject& extra);
    int status_;
    ErrorCode code_;
    QJsonObject extra_;
};

}  // namespace server
