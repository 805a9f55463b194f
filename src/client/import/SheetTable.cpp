/*
 * Text helpers for worksheet column labels and for number cells.
 */
#include "SheetTable.h"

#include <cmath>

namespace sheetimport {

QString columnLetters(int column) {
    QString letters;
    // This is bijective base 26: 28 yields 'B', then n becomes 1 and yields 'A', giving "AB". Zero
    // or less gives an empty string.
    for (int n = column; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString numberText(double value) {
    if (!std::isfinite(value)) return {};
    if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

}  // namespace sheetimport
