#pragma once
// Applies a client data set's change log to one base table.

#include <QJsonArray>
#include <QJsonObject>
#include <string>

#include "ProtocolApply.h"

namespace server {

class DbConnection;
struct TableInfo;

// The refused changes by their index, and whether nothing was stored.
using ApplyResult = shopdesk::protocol::ApplyAnswer;

// Runs inside the caller's write transaction. Each change runs in its own
// savepoint; when more than maxErrors changes fail (maxErrors -1: no limit)
// everything this call did is undone and rolledBack is set.
ApplyResult applyChanges(DbConnection& db, const TableInfo& table, const QList<shopdesk::protocol::Change>& changes,
                         int maxErrors);

}  // namespace server
