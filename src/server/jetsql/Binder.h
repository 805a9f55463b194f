#pragma once
// Name resolution that the dialect needs before any emitter runs: a name in a
// select item that is no column of the sources but the alias of an earlier
// item of the same select list means that item's value.

#include "Ast.h"

namespace jetsql {

class Catalog;

// catalog may be null: then no table is known to have any column.
void bindStatement(ast::Statement& st, const Catalog* catalog);

}  // namespace jetsql
