#pragma once
// Account sets of test servers on PostgreSQL: a fresh schema in the test
// database (made on first use with the pinyin sort order) on the server named
// by SHOPDESK_TEST_PG (a libpq connection string; the test command starts a
// throwaway cluster and sets it). Without it PostgreSQL cases skip.

#include <memory>
#include <string>

#include "db/DbLocation.h"

class TestServer;

class PgTestSchema {
public:
    // The connection string of the test cluster, or nullptr when PostgreSQL
    // cases are not asked for.
    static const char* conninfo();

    // A new schema holding the account-set tables (setup script, tables,
    // indexes), empty. Throws std::runtime_error.
    PgTestSchema();
    // Drops the schema and its client-mode companion.
    ~PgTestSchema();
    PgTestSchema(const PgTestSchema&) = delete;
    PgTestSchema& operator=(const PgTestSchema&) = delete;

    const std::string& name() const { return name_; }
    server::DbLocation location() const;
    // Copies every row of the SQLite database's tables that this schema also
    // has, in one transaction.
    void copyRowsFrom(const std::string& sqlitePath);

private:
    std::string database_;
    std::string name_;
};

// From now on the server serves its account set `account` from a new schema
// holding a copy of the set's rows; the schema lives as long as the result,
// which must outlive the server (an open cursor would hold the drop).
std::unique_ptr<PgTestSchema> serveFromPostgres(TestServer& server, const std::string& account = "001");
