/*
 * Compares text through an ICU collator for Chinese, keeping one per thread for each of the two
 * strengths. It falls back to Qt's code order, or to byte order for UTF-8, when the collator
 * cannot be opened or the UTF-8 comparison fails. Secondary strength ignores case, while tertiary
 * strength lets case break ties.
 */
#include "TextOrder.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace shopdesk {

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr makeCollator(bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr c(ucol_open("zh", &status));  // pinyin order for Han characters
    if (U_FAILURE(status)) return nullptr;
    ucol_setStrength(c.get(), caseInsensitive ? UCOL_SECONDARY : UCOL_TERTIARY);
    const int32_t noReordering = UCOL_REORDER_CODE_NONE;  // digits and Latin before Han
    ucol_setReorderCodes(c.get(), &noReordering, 1, &status);
    return c;
}

// A collator is not to be shared between threads: one per thread and mode.
UCollator* collator(bool caseInsensitive) {
    // Both collators are made on a thread's first call and closed when the thread ends; one that
    // failed to open stays null for that thread.
    thread_local CollatorPtr collators[2] = {makeCollator(false), makeCollator(true)};
    return collators[caseInsensitive ? 1 : 0].get();
}

int sign(UCollationResult r) { return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0); }

int compareBytes(const char* a, int lenA, const char* b, int lenB) {
    const int n = std::min(lenA, lenB);
    const int common = n > 0 ? std::memcmp(a, b, static_cast<std::size_t>(n)) : 0;
    if (common != 0) return common < 0 ? -1 : 1;
    // Equal prefixes put the shorter side first: "ab" against "abc" gives -1.
    return lenA == lenB ? 0 : (lenA < lenB ? -1 : 1);
}

}  // namespace

int compareText(const QString& a, const QString& b, bool caseInsensitive) {
    UCollator* c = collator(caseInsensitive);
    if (!c) return QString::compare(a, b, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return sign(ucol_strcoll(c, reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()),
                             reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size())));
}

int compareTextUtf8(const char* a, int lenA, const char* b, int lenB) {
    UCollator* c = collator(true);
    if (!c) return compareBytes(a, lenA, b, lenB);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(c, a, lenA, b, lenB, &status);
    // On a failure byte order is used for this pair alone; the next call tries the collator again.
    return U_FAILURE(status) ? compareBytes(a, lenA, b, lenB) : sign(r);
}

bool textOrderAvailable() { return collator(true) != nullptr && collator(false) != nullptr; }

}  // namespace shopdesk
