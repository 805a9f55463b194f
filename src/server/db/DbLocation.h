#pragma once
// Where an account set's database is, on either engine, and how to open a
// connection to it.
//
//   DbLocation::sqlite("/data/001/ZrData.mdb")
//   DbLocation::postgres("host=/run/pg dbname=shop", "acct_001", schema::accountColumnNames())
//
// On PostgreSQL every connection sets its search_path to the account set's
// schema (then "public", where citext lives).

#include <memory>
#include <string>

#include "DeclaredNames.h"
#include "jetsql/Translator.h"

namespace server {

class DbConnection;

struct DbLocation {
    jetsql::Engine engine = jetsql::Engine::Sqlite;
    std::string path;      // SQLite: the database file
    std::string conninfo;  // PostgreSQL: a libpq connection string naming the database
    std::string schema;    // PostgreSQL: the account set's schema
    // PostgreSQL: the declared case of the tables' columns (null: as folded)
    std::shared_ptr<const DeclaredNames> names;

    static DbLocation sqlite(std::string path) {
        DbLocation l;
        l.path = std::move(path);
        return l;
    }
    static DbLocation postgres(std::string conninfo, std::string schema, std::shared_ptr<const DeclaredNames> names) {
        DbLocation l;
        l.engine = jetsql::Engine::Postgres;
        l.conninfo = std::move(conninfo);
        l.schema = std::move(schema);
        l.names = std::move(names);
        return l;
    }
    // The database is a server's (PostgreSQL), not a file: connections to
    // it are a resource the server counts, and a cursor holds one of its own.
    bool remote() const { return engine == jetsql::Engine::Postgres; }
    // For messages: the file, or "schema (database)".
    std::string describe() const;
};

// A new connection (read-write). Throws SqlError when it cannot be opened.
std::unique_ptr<DbConnection> openDb(const DbLocation& location);

}  // namespace server
