/*
 * Runs one JSON API call on a body that has already been read, and turns every outcome into a
 * JsonReply with a status, a JSON body and, on refusal, a message for the log. The checks run in
 * order: size, parsing, then the session header, and only then ServerApi::call.
 */
#include "JsonRequest.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include "api/ApiError.h"
#include "api/ErrorAnswer.h"
#include "api/ServerApi.h"

namespace server {

namespace {
JsonReply refused(const ApiError& e) { return JsonReply{e.status(), e.body(), e.what()}; }
}  // namespace

JsonReply handleJsonRequest(ServerApi& api, const std::string& path, const Caller& caller, const std::string& body,
                            size_t maxBody) {
    try {
        if (body.size() > maxBody) return refused(ApiError(413, "the request is too large"));
        QJsonParseError perr{};
        // An empty body stands for an empty object; any other body must parse as a JSON object, so
        // an array or a bare number is refused with 400.
        const QJsonDocument doc = body.empty() ? QJsonDocument(QJsonObject())
                                               : QJsonDocument::fromJson(QByteArray::fromStdString(body), &perr);
        if (perr.error != QJsonParseError::NoError || !doc.isObject())
            return refused(ApiError(400, "malformed request: the body is not a JSON object"));
        // Every client names its session: without the header all of them
        // would share one, with its account set, filters and cursors.
        if (!caller.local && (caller.session.empty() || caller.session.size() > 200))
            return refused(ApiError(400, "the request has no valid X-Session header"));
        return JsonReply{200, api.call(path, caller, doc.object()), {}};
    } catch (...) {
        return refused(errorAnswer(std::current_exception()));
    }
}

}  // namespace server
