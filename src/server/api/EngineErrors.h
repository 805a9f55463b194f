#pragma once
// Turns a failure of the database engine into the protocol's error code, so
// that clients never need to read the engine's message text.

#include <QJsonArray>

#include "ApiError.h"

namespace server {

class SqlError;

struct EngineFailure {
    shopdesk::protocol::ErrorCode code = shopdesk::protocol::ErrorCode::SqlError;
    QJsonArray columns;  // the columns of a violated unique key
};

EngineFailure classifyEngineError(const SqlError& error);

// The refusal to answer with (status 400) for an engine failure.
ApiError engineApiError(const SqlError& error, const std::string& prefix = {});

}  // namespace server
