/*
 * Builds the JSON body of an error answer: the extra fields, then the message and a code name,
 * with the code derived from the HTTP status when none was set.
 */
#include "ApiError.h"

namespace server {

QJsonObject ApiError::body() const {
    namespace key = shopdesk::protocol::key;
    QJsonObject out = extra_;
    out.insert(key::Error, QString::fromUtf8(what()));
    const auto code = code_ == ErrorCode::None ? shopdesk::protocol::errorCodeForStatus(status_) : code_;
    out.insert(key::Code, QString(shopdesk::protocol::errorCodeName(code)));
    return out;
}

}  // namespace server
