#pragma once
// Applies a client data set's change log to one base table.

#include <QJsonArray>
#include <QJsonObject>
#include <string>

namespace server {

class DbConnection;
struct TableInfo;

struct ApplyResult {
    int errorCount = 0;
    QJsonArray errors;      // {"index": i, "message": "..."}
    bool rolledBack = false;
};

// Runs inside the caller's write transaction. Each change runs in its own
// savepoint; when more than maxErrors changes fail (maxErrors -1: no limit)
// everything this call did is undone and rolledBack is set.
ApplyResult applyChanges(DbConnection& db, const TableInfo& table, const QJsonArray& changes, int maxErrors);

}  // namespace server
