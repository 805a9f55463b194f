/*
 * Renders a location for messages (SQLite's file path, or PostgreSQL's schema and connection
 * string) and opens a new connection on the location's engine.
 */
#include "DbLocation.h"

#include "PgDb.h"
#include "SqliteDb.h"

namespace server {

std::string DbLocation::describe() const {
    if (engine == jetsql::Engine::Sqlite) return path;
    return "schema " + schema + " (" + conninfo + ")";
}

std::unique_ptr<DbConnection> openDb(const DbLocation& location) {
    if (location.engine == jetsql::Engine::Sqlite) return std::make_unique<SqliteDb>(location.path);
    return std::make_unique<PgDb>(location.conninfo, location.schema, location.names);
}

}  // namespace server
