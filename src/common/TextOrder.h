#pragma once
// The order of text in sorted lists: digits and Latin letters first, then
// Chinese by pinyin. The server's ORDER BY (the JET_ZH collation) and the
// client's sorted data sets both compare through here.
//
// Text the collator finds equal compares equal: there is no second key. The
// server's stored indexes over the collation were built so, and the client
// sorts stably, so rows that tie keep the order the server sent them in.

#include <QString>

namespace shopdesk {

// <0, 0 or >0. caseInsensitive: letters compare without regard to case (the
// server's order); otherwise lower case sorts before upper case among text
// that is otherwise equal.
int compareText(const QString& a, const QString& b, bool caseInsensitive);

// The server's order (without regard to case) on UTF-8 text. Malformed text
// falls back to byte order, which is still a total order.
int compareTextUtf8(const char* a, int lenA, const char* b, int lenB);

// False when the collator cannot be made on this thread (the ICU data is
// missing): compareText then falls back to plain code order.
bool textOrderAvailable();

}  // namespace shopdesk
