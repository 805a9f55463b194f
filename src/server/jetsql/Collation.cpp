#include "Collation.h"

#include "TextOrder.h"

#include <sqlite3.h>

namespace jetsql {

namespace {

int compareText(void*, int lenA, const void* a, int lenB, const void* b) {
    return shopdesk::compareTextUtf8(static_cast<const char*>(a), lenA, static_cast<const char*>(b), lenB);
}

}  // namespace

void registerCollation(sqlite3* db) {
    // Without the collator ORDER BY fails with "no such collation" rather
    // than sorting (and keeping indexes) in some other order.
    if (!shopdesk::textOrderAvailable()) return;
    sqlite3_create_collation_v2(db, kSortCollation, SQLITE_UTF8, nullptr, compareText, nullptr);
}

}  // namespace jetsql
