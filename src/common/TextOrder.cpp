#include "TextOrder.h"

#include <unicode/ucol.h>

#include <memory>

namespace shopdesk {

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr makeCollator(bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr c(ucol_open("zh", &status));
    if (U_FAILURE(status)) return nullptr;
    ucol_setStrength(c.get(), caseInsensitive ? UCOL_SECONDARY : UCOL_TERTIARY);
    const int32_t noReordering = UCOL_REORDER_CODE_NONE;  // Latin before Han
    ucol_setReorderCodes(c.get(), &noReordering, 1, &status);
    return c;
}

}  // namespace

int compareText(const QString& a, const QString& b, bool caseInsensitive) {
    // A collator is not to be shared between threads: one per thread and mode.
    thread_local CollatorPtr collators[2] = {makeCollator(false), makeCollator(true)};
    UCollator* c = collators[caseInsensitive ? 1 : 0].get();
    if (!c) return QString::compare(a, b, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    const UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                                            reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()));
    if (r == UCOL_EQUAL) return QString::compare(a, b, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return r == UCOL_LESS ? -1 : 1;
}

}  // namespace shopdesk
