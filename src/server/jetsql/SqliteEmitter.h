#pragma once
// Writes a bound syntax tree as SQLite SQL. The functions it calls that
// SQLite lacks are registered by registerFunctions (Functions.cpp).

#include <string>

#include "Ast.h"

namespace jetsql {

// Throws TranslateError for constructs SQLite cannot express.
std::string emitSqlite(const ast::Statement& st);

}  // namespace jetsql
