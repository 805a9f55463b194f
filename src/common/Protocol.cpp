/*
 * Maps ErrorCode values to their wire names and back through the single kCodes table. It also
 * derives a code from an HTTP status when an answer's body names none.
 */
#include "Protocol.h"

namespace shopdesk::protocol {

namespace {
struct CodeName {
    ErrorCode code;
    QLatin1StringView name;
};
// None has no entry, so it has no wire name. Audited travels as "audited_bills".
constexpr CodeName kCodes[] = {
    {ErrorCode::BadRequest, QLatin1StringView("bad_request")},
    {ErrorCode::SqlError, QLatin1StringView("sql_error")},
    {ErrorCode::DuplicateKey, QLatin1StringView("duplicate_key")},
    {ErrorCode::RowChanged, QLatin1StringView("row_changed")},
    {ErrorCode::Referenced, QLatin1StringView("referenced")},
    {ErrorCode::ValueTooLong, QLatin1StringView("value_too_long")},
    {ErrorCode::NotSignedIn, QLatin1StringView("not_signed_in")},
    {ErrorCode::Forbidden, QLatin1StringView("forbidden")},
    {ErrorCode::WrongUser, QLatin1StringView("wrong_user")},
    {ErrorCode::WrongPassword, QLatin1StringView("wrong_password")},
    {ErrorCode::Throttled, QLatin1StringView("throttled")},
    {ErrorCode::StructureChange, QLatin1StringView("structure_change")},
    {ErrorCode::NotFound, QLatin1StringView("not_found")},
    {ErrorCode::TooLarge, QLatin1StringView("too_large")},
    {ErrorCode::Unavailable, QLatin1StringView("unavailable")},
    {ErrorCode::ServerFailure, QLatin1StringView("server_failure")},
    {ErrorCode::Cancelled, QLatin1StringView("cancelled")},
    {ErrorCode::InUse, QLatin1StringView("in_use")},
    {ErrorCode::Audited, QLatin1StringView("audited_bills")},
    {ErrorCode::ClientTooOld, QLatin1StringView("client_too_old")},
};
}  // namespace

QLatin1StringView errorCodeName(ErrorCode code) {
    for (const auto& c : kCodes)
        if (c.code == code) return c.name;
    // Reached for None, which gives an empty view.
    return {};
}

ErrorCode errorCodeFromName(QStringView name) {
    if (name.isEmpty()) return ErrorCode::None;
    for (const auto& c : kCodes)
        if (name == c.name) return c.code;
    // A name not in the table gives None rather than throwing, so a caller cannot tell it from an
    // answer without a code.
    return ErrorCode::None;
}

// Specific statuses are checked before the ranges, so 503 gives Unavailable while 502 gives
// ServerFailure. 409 gives BadRequest, and anything below 400 gives None.
ErrorCode errorCodeForStatus(int status) {
    switch (status) {
    case 401: return ErrorCode::NotSignedIn;
    case 403: return ErrorCode::Forbidden;
    case 404: return ErrorCode::NotFound;
    case 413: return ErrorCode::TooLarge;
    case 429: return ErrorCode::Throttled;
    case 503: return ErrorCode::Unavailable;
    default: break;
    }
    if (status >= 500) return ErrorCode::ServerFailure;
    if (status >= 400) return ErrorCode::BadRequest;
    return ErrorCode::None;
}

}  // namespace shopdesk::protocol
