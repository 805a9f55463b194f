#pragma once
// Answers of completed write calls, kept by the request id the client gave,
// in the database the call wrote to and in the same transaction as its
// changes: a client that lost the answer sends the call again with the same
// id and gets the first answer, and nothing is stored twice.

#include <QJsonObject>
#include <optional>
#include <string>

namespace server {

class DbConnection;

class RequestLog {
public:
    // Creates the log table when missing and forgets answers older than a week.
    static void prepare(DbConnection& db);
    // The stored answer of the request (inside the caller's transaction);
    // nothing for an empty id.
    static std::optional<QJsonObject> answerFor(DbConnection& db, const std::string& requestId);
    // Stores the answer with the caller's changes; nothing for an empty id.
    static void remember(DbConnection& db, const std::string& requestId, const QJsonObject& answer);
};

}  // namespace server
