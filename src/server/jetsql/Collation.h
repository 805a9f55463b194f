#pragma once
// The order in which the client's engine sorted text: Chinese by pinyin,
// letters without regard to case (shopdesk::compareText, which the client's
// sorted data sets use too).

struct sqlite3;

namespace jetsql {

// Name of the collation that ORDER BY terms carry in emitted SQL.
inline constexpr const char* kSortCollation = "JET_ZH";

// Registers the collation on a connection.
void registerCollation(sqlite3* db);

}  // namespace jetsql
