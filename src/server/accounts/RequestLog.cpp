#include "RequestLog.h"

#include <QJsonDocument>

#include "db/DbConnection.h"
#include "jetsql/Translator.h"

namespace server {

void RequestLog::prepare(DbConnection& db) {
    // Servers opening the set at once make the table one after the other.
    WriteTransaction tx(db);
    db.lockSetForTransaction("serverrequestlog");
    runOnEngine(
        db,
        [&](SqliteDb&) {
            db.exec(
                "CREATE TABLE IF NOT EXISTS ServerRequestLog (RequestId TEXT PRIMARY KEY, Answer TEXT NOT NULL, "
                "StoredAt TEXT NOT NULL DEFAULT (datetime('now')))");
        },
        [&](PgDb&) {
            db.exec(
                "CREATE TABLE IF NOT EXISTS ServerRequestLog (RequestId text PRIMARY KEY, Answer text NOT NULL, "
                "StoredAt timestamptz NOT NULL DEFAULT now())");
        });
    tx.commit();
    runOnEngine(
        db, [&](SqliteDb&) { db.exec("DELETE FROM ServerRequestLog WHERE StoredAt < datetime('now', '-7 days')"); },
        [&](PgDb&) { db.exec("DELETE FROM ServerRequestLog WHERE StoredAt < now() - interval '7 days'"); });
}

std::optional<QJsonObject> RequestLog::answerFor(DbConnection& db, const std::string& requestId) {
    if (requestId.empty()) return std::nullopt;
    // Another server may be running the same request: wait for its end
    // (the lock is held to the end of the transaction), then read.
    db.lockForTransaction("request:" + requestId);
    auto st = db.prepare("SELECT Answer FROM ServerRequestLog WHERE RequestId = ?");
    st->bind(1, requestId);
    if (!st->step()) return std::nullopt;
    return QJsonDocument::fromJson(QByteArray::fromStdString(st->columnText(0))).object();
}

void RequestLog::remember(DbConnection& db, const std::string& requestId, const QJsonObject& answer) {
    if (requestId.empty()) return;
    auto st = db.prepare("INSERT INTO ServerRequestLog (RequestId, Answer) VALUES (?, ?)");
    const QByteArray text = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    st->bind(1, requestId).bind(2, std::string_view(text.constData(), size_t(text.size())));
    st->step();
}

}  // namespace server
