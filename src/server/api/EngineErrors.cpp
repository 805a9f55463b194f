/*
 * Maps the engine's SqlError kind to a protocol error code and wraps it as an ApiError. The
 * engine's message follows an optional prefix, and a unique-key violation also carries its
 * columns.
 */
#include "EngineErrors.h"

#include "db/SqlError.h"

namespace server {

using shopdesk::protocol::ErrorCode;

// Kinds not listed keep the default code (SqlError) and an empty column list.
EngineFailure classifyEngineError(const SqlError& error) {
    EngineFailure f;
    switch (error.kind()) {
    case SqlError::Kind::Refused: f.code = ErrorCode::Forbidden; break;
    case SqlError::Kind::StructureRefused: f.code = ErrorCode::StructureChange; break;
    case SqlError::Kind::Unique:
        f.code = ErrorCode::DuplicateKey;
        for (const std::string& c : error.columns()) f.columns.append(QString::fromStdString(c));
        break;
    case SqlError::Kind::ForeignKey: f.code = ErrorCode::Referenced; break;
    case SqlError::Kind::TooBig: f.code = ErrorCode::ValueTooLong; break;
    default: break;
    }
    return f;
}

ApiError engineApiError(const SqlError& error, const std::string& prefix) {
    const EngineFailure f = classifyEngineError(error);
    QJsonObject extra;
    if (!f.columns.isEmpty()) extra.insert(shopdesk::protocol::key::Columns, f.columns);
    // Only Forbidden answers 403; every other code, the default included, answers 400. The columns
    // go into the extra only when there are any.
    return ApiError(f.code, f.code == ErrorCode::Forbidden ? 403 : 400, prefix + error.what(), extra);
}

}  // namespace server
