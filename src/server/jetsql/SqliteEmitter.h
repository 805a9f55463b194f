#pragma once
// Writes a bound syntax tree as SQLite SQL. The functions it calls that
// SQLite lacks are registered by registerFunctions (Functions.cpp).

#include <string>

#include "Ast.h"

namespace jetsql {

// Throws TranslateError for constructs SQLite cannot express.
// Aliases used as values are written out in full; a result longer than
// maxBytes is refused rather than grown without bound.
std::string emitSqlite(const ast::Statement& st, std::size_t maxBytes);

}  // namespace jetsql
