#pragma once
// The order of text in sorted lists: digits and Latin letters first, then
// Chinese by pinyin, as the server sorts ORDER BY.

#include <QString>

namespace shopdesk {

// <0, 0 or >0. caseInsensitive: letters compare without regard to case.
int compareText(const QString& a, const QString& b, bool caseInsensitive);

}  // namespace shopdesk
