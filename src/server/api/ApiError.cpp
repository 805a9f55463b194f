/*
 * Turns a refused request into the protocol's answer body, keeping the extra keys and adding the
 * message and code.
 */
#include "ApiError.h"

#include "ProtocolErrorAnswer.h"

namespace server {

ApiError::ErrorCode ApiError::codeOf(int status, const QJsonObject& extra) {
    const ErrorCode named =
        shopdesk::protocol::errorCodeFromName(extra.value(shopdesk::protocol::key::Code).toString());
    // A code named in extra wins over one drawn from the status.
    return named != ErrorCode::None ? named : shopdesk::protocol::errorCodeForStatus(status);
}

QJsonObject ApiError::body() const {
    shopdesk::protocol::ErrorAnswer answer = shopdesk::protocol::ErrorAnswer::fromJson(extra_);
    answer.message = QString::fromUtf8(what());
    answer.code = code_ == ErrorCode::None ? shopdesk::protocol::errorCodeForStatus(status_) : code_;
    return answer.toJson();
}

}  // namespace server
