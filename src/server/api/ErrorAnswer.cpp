/*
 * Rethrows a captured exception and catches it by type to build the ApiError a call answers with,
 * choosing status and protocol code per exception class. For a batch item, every answer goes
 * through one helper that prefixes the message and adds the item number and any failed row to the
 * extra. Catch clauses are tried in order, so the specific library exceptions must stay ahead of
 * std::exception and the catch-all.
 */
#include "ErrorAnswer.h"

#include <new>
#include <string>
#include <system_error>

#include "EngineErrors.h"
#include "ServerLimits.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "db/SqlError.h"

namespace server {

ApiError errorAnswer(std::exception_ptr failure, std::optional<FailedItem> in) {
    using ErrorCode = shopdesk::protocol::ErrorCode;
    // The number shown is one-based: item 0 gives "batch item 1: ".
    const std::string prefix = in ? "batch item " + std::to_string(in->item + 1) + ": " : std::string();
    auto answer = [&](ErrorCode code, int status, const std::string& message, QJsonObject extra) {
        if (in) {
            extra.insert(shopdesk::protocol::key::Item, in->item);
            if (in->row >= 0) extra.insert(QStringLiteral("row"), in->row);
        }
        return ApiError(code, status, prefix + message, std::move(extra));
    };
    // the code follows from the status or the extra's "code"
    auto refusal = [&](int status, const std::string& message, QJsonObject extra = {}) {
        // Built only to derive the code from the status and the extra's "code"; the prefix is
        // added afterwards by answer.
        const ApiError plain(status, message, extra);
        return answer(plain.code(), status, message, std::move(extra));
    };
    const QJsonObject unavailable{{QStringLiteral("code"), QStringLiteral("unavailable")}};
    const QJsonObject notFound{{QStringLiteral("code"), QStringLiteral("not_found")}};
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& e) {
        // Inside a batch it is rebuilt so that it gains the prefix and the item and row fields.
        if (!in) return e;
        return answer(e.code(), e.status(), e.what(), e.extra());
    } catch (const UnknownAccountSet& e) {
        return refusal(404, e.what(), notFound);
    } catch (const AccountSetClosed& e) {
        return refusal(404, e.what(), notFound);
    } catch (const AccountSetBusy& e) {
        return answer(ErrorCode::InUse, 409, e.what(), {});
    } catch (const LimitHit& e) {
        return refusal(413, e.what(),
                       {{QStringLiteral("code"), QStringLiteral("too_large")},
                        {QStringLiteral("limit"), QString::fromStdString(e.which())}});
    } catch (const SqlError& e) {
        // An engine resource failure answers 503 so the caller retries; any other engine error
        // takes its code and status from engineApiError.
        if (e.isResourceFailure())
            return refusal(503, std::string("the server is short of resources, try again: ") + e.what(), unavailable);
        const ApiError coded = engineApiError(e);
        return answer(coded.code(), coded.status(), coded.what(), coded.extra());
    } catch (const std::bad_alloc&) {
        return refusal(503, "the server is short of memory, try again", unavailable);
    } catch (const std::system_error& e) {
        return refusal(503, std::string("the server is short of resources, try again: ") + e.what(), unavailable);
    } catch (const std::invalid_argument& e) {
        return refusal(400, e.what());
    } catch (const std::exception& e) {
        return refusal(in ? 400 : 500, e.what());
    } catch (...) {
        return refusal(500, "unexpected failure");
    }
}

}  // namespace server
