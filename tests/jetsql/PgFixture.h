#pragma once
// A PostgreSQL schema of its own for one test, on the server named by the
// environment variable SHOPDESK_TEST_PG (a libpq connection string; the test
// command starts a throwaway cluster and sets it). Without it the PostgreSQL
// cases skip.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "jetsql/Translator.h"

struct pg_conn;
struct sqlite3;

namespace jetsql::test {

class PgDb {
public:
    // The connection string, or nullptr when PostgreSQL tests are not asked for.
    static const char* conninfo();

    // Connects to the test database (made on first use with the pinyin
    // collation), creates a fresh schema and runs the translator's setup
    // script in it. Throws std::runtime_error on failure.
    PgDb();
    ~PgDb();  // drops the schema
    PgDb(const PgDb&) = delete;
    PgDb& operator=(const PgDb&) = delete;

    pg_conn* handle() const { return conn_; }
    // Runs one or more statements; throws std::runtime_error on failure.
    void exec(const std::string& sql);
    // Runs a query and returns its rows as "a|b" joined by ";", formatted as
    // the SQLite fixture does (NULL, numbers with 15 significant digits).
    std::string rows(const std::string& sql);
    // Copies the rows of every table of an SQLite database into the tables of
    // the same names here (which must exist), in one transaction.
    void copyRowsFrom(sqlite3* db);

private:
    pg_conn* conn_ = nullptr;
    std::string schema_;
};

// The table and column names of the connection's current schema, read at
// once and answered from memory. Call refresh() after CREATE/DROP TABLE.
class PgCatalog : public Catalog {
public:
    explicit PgCatalog(pg_conn* conn) : conn_(conn) { refresh(); }
    bool tableColumns(std::string_view table, std::vector<std::string>& columns) const override;
    void refresh();

private:
    pg_conn* conn_;
    std::unordered_map<std::string, std::vector<std::string>> tables_;  // lower-case name -> columns
};

}  // namespace jetsql::test
