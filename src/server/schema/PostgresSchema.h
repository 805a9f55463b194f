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

// The registry of account sets (Act_UJSys), as createRegistryTables makes it.
std::vector<std::string> postgresRegistryTables();

}  // namespace schema
