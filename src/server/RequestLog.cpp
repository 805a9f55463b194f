/*
 * Stores the JSON answer given for a request ID so that a repeated request can be answered the
 * same way. prepare() creates the table and drops entries older than seven days, answerFor()
 * parses a stored answer back into an object, and remember() stores one.
 */
#include "RequestLog.h"

#include <QJsonDocument>

#include "DbConnection.h"

namespace server {

void RequestLog::prepare(DbConnection& db) {
    db.exec("CREATE TABLE IF NOT EXISTS ServerRequestLog (RequestId TEXT PRIMARY KEY, Answer TEXT NOT NULL, "
            "StoredAt TEXT NOT NULL DEFAULT (datetime('now')))");
    db.exec("DELETE FROM ServerRequestLog WHERE StoredAt < datetime('now', '-7 days')");
}

std::optional<QJsonObject> RequestLog::answerFor(DbConnection& db, const std::string& requestId) {
    // An empty ID is never looked up or stored, so requests without one are never matched.
    if (requestId.empty()) return std::nullopt;
    auto st = db.prepare("SELECT Answer FROM ServerRequestLog WHERE RequestId = ?");
    st->bind(1, requestId);
    if (!st->step()) return std::nullopt;
    return QJsonDocument::fromJson(QByteArray::fromStdString(st->columnText(0))).object();
}

void RequestLog::remember(DbConnection& db, const std::string& requestId, const QJsonObject& answer) {
    if (requestId.empty()) return;
    auto st = db.prepare("INSERT INTO ServerRequestLog (RequestId, Answer) VALUES (?, ?)");
    // Compact JSON keeps the stored text small; answerFor() reads it back with fromJson.
    const QByteArray text = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    st->bind(1, requestId).bind(2, std::string_view(text.constData(), size_t(text.size())));
    st->step();
}

}  // namespace server
