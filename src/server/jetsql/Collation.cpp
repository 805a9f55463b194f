#include "Collation.h"

#include <sqlite3.h>
#include <unicode/ucol.h>

namespace jetsql {

namespace {

int compareText(void* arg, int lenA, const void* a, int lenB, const void* b) {
    auto* collator = static_cast<UCollator*>(arg);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(collator, static_cast<const char*>(a), lenA,
                                                static_cast<const char*>(b), lenB, &status);
    if (U_FAILURE(status)) {
        // Malformed text: fall back to byte order, which is still a total order.
        const int n = lenA < lenB ? lenA : lenB;
        for (int i = 0; i < n; ++i) {
            const auto x = static_cast<const unsigned char*>(a)[i], y = static_cast<const unsigned char*>(b)[i];
            if (x != y) return x < y ? -1 : 1;
        }
        return lenA == lenB ? 0 : (lenA < lenB ? -1 : 1);
    }
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

void closeCollator(void* arg) { ucol_close(static_cast<UCollator*>(arg)); }

}  // namespace

void registerCollation(sqlite3* db) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("zh", &status);  // pinyin order for Han characters
    if (U_FAILURE(status) || !collator) return;      // ORDER BY then fails with "no such collation"
    ucol_setStrength(collator, UCOL_SECONDARY);      // letters without regard to case
    // Digits and Latin letters before Chinese, as the client's engine ordered them.
    const int32_t noReordering = UCOL_REORDER_CODE_NONE;
    ucol_setReorderCodes(collator, &noReordering, 1, &status);
    status = U_ZERO_ERROR;
    if (sqlite3_create_collation_v2(db, kSortCollation, SQLITE_UTF8, collator, compareText, closeCollator) != SQLITE_OK)
        ucol_close(collator);
}

}  // namespace jetsql
