#include "ApiError.h"

namespace server {

ApiError::ErrorCode ApiError::codeOf(int status, const QJsonObject& extra) {
    const ErrorCode named = shopdesk::protocol::errorCodeFromName(extra.value(shopdesk::protocol::key::Code).toString());
    return named != ErrorCode::None ? named : shopdesk::protocol::errorCodeForStatus(status);
}

QJsonObject ApiError::body() const {
    namespace key = shopdesk::protocol::key;
    QJsonObject out = extra_;
    out.insert(key::Error, QString::fromUtf8(what()));
    const auto code = code_ == ErrorCode::None ? shopdesk::protocol::errorCodeForStatus(status_) : code_;
    out.insert(key::Code, QString(shopdesk::protocol::errorCodeName(code)));
    return out;
}

}  // namespace server
