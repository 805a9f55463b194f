#pragma once
// The columns of a query's result as the statement names them, and the table
// column each one shows unchanged: what SQLite reports for a result
// (sqlite3_column_name, sqlite3_column_decltype), worked out from the
// statement so that an engine which folds names or loses a column's origin
// (PostgreSQL across a UNION) can be described alike.

#include <vector>

#include "Ast.h"
#include "Translator.h"

namespace jetsql {

// Empty when a '*' covers a table the catalog does not know.
std::vector<ResultColumn> resultColumns(const ast::Query& q, const Catalog* catalog);

}  // namespace jetsql
