#pragma once
// What one statement may hold. The lexer and the parser refuse a statement
// past these before anything walks its tree; every later walk (join lists,
// binder, emitters, result columns, destruction) recurses at most as deep as
// the tree, so these bound the stack a translation takes.

#include <cstddef>

namespace jetsql::limits {

// Levels of the syntax tree, counting every operator of a chain, every join
// and every subquery: what the recursive walks descend.
inline constexpr int kMaxTreeDepth = 3000;
// Parentheses, subqueries and prefix operators inside one another: what the
// parser itself descends.
inline constexpr int kMaxNesting = 200;
// Operators chained at one level (a + b + c ...) and joins in a row.
inline constexpr int kMaxChainTerms = 1000;
inline constexpr std::size_t kMaxFromItems = 256;
// Tokens of one statement: bounds the memory of its tokens and its tree.
inline constexpr std::size_t kMaxTokens = 200000;

}  // namespace jetsql::limits
