#pragma once
// Writes a bound syntax tree as PostgreSQL SQL. It relies on what
// PostgresSetup.sql creates in the database: the citext type of text columns,
// the jet_* functions, and a database whose default collation is the pinyin
// order (postgresSortLocale()).

#include <string>
#include <vector>

#include "Ast.h"

namespace jetsql {

// Throws TranslateError for constructs PostgreSQL cannot express.
// Names are written in lower case, as PostgreSQL folds unquoted names.
std::string emitPostgres(const ast::Statement& st, std::size_t maxBytes);

// After a CREATE TABLE: the table's name as written, and each column's
// declared type (VARCHAR(n), DATE, BOOLEAN, ...) and name as written
// ("VARCHAR(8) Name"), as their comments; the schema reads them back.
std::vector<std::string> postgresColumnComments(const ast::Statement& st);

// The setup script: extensions, the collation check and the functions that
// translated statements call. Idempotent; run it in the schema the account
// set's tables live in (its functions are created there).
const char* postgresSetupSql();

// The ICU locale of the database's default collation: Chinese by pinyin,
// digits and Latin letters first, letters without regard to case (the order
// of Collation.cpp). The database is created with it:
//   CREATE DATABASE ... LOCALE_PROVIDER icu ICU_LOCALE '<this>' TEMPLATE template0
inline constexpr const char* kPostgresSortLocale = "zh-u-kr-zzzz-ks-level2";

}  // namespace jetsql
