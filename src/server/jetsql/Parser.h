#pragma once
// Reads a Jet statement into the syntax tree.

#include <string_view>

#include "Ast.h"

namespace jetsql {

// Throws TranslateError naming the position and the token it could not read.
ast::Statement parseStatement(std::string_view sql);

// Normalises the dialect's join-list form of a FROM clause
// ("from A X, B Y, X inner join Y on ...") into one join tree over the
// declared tables. Items that are not join-list references stay as they are.
void resolveJoinList(std::vector<ast::TableRefPtr>& from);

}  // namespace jetsql
