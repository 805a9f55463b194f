#pragma once
// The account-set tables on PostgreSQL: the same tables, columns and indexes
// as on SQLite, with types that keep the dialect's meaning (text ignores
// case, dates are texts, yes/no is -1/0). Statements only; no connection.

#include <string>
#include <vector>

namespace schema {

// CREATE statements of every table, index and yes/no trigger of an account
// set, for the schema first on the search_path. Idempotent (IF NOT EXISTS /
// OR REPLACE). Needs the translator's setup script (citext) first.
std::vector<std::string> postgresAccountTables();

// Brings an account set made by an older version up to the current tables:
// one statement that adds the columns it lacks (the bill headers' version),
// for the schema first on the search_path. Does nothing on a current set.
std::string postgresMissingColumns();

// An index beyond the tables' own (kIndexes and their prefix indexes), not
// unique: its name and table as PostgreSQL stores them (lower case), and the
// statement that makes it. ensureAccountIndexes makes those an older set lacks.
struct PostgresIndex {
    std::string name;
    std::string table;
    std::string sql;
};
std::vector<PostgresIndex> postgresPlainIndexes();

// The registry of account sets (Act_UJSys), as createRegistryTables makes it.
std::vector<std::string> postgresRegistryTables();

}  // namespace schema
