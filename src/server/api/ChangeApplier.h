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

// Who undoes what a refused change log did: this call, by a savepoint
// around it, or the caller, whose transaction then ends in a rollback (a
// batch fails whole). A savepoint costs a copy of every page it changes.
enum class Undo { Here, ByCaller };

// Runs inside the caller's write transaction. When more than maxErrors
// changes fail (maxErrors -1: no limit) everything this call did is undone
// (or left to the caller to undo) and rolledBack is set. A change that may be
// passed over (maxErrors not 0) runs in a savepoint of its own.
ApplyResult applyChanges(DbConnection& db, const TableInfo& table, const QList<shopdesk::protocol::Change>& changes,
                         int maxErrors, Undo undo = Undo::Here);

}  // namespace server
