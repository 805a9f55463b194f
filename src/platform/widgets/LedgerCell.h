#pragma once
// Accounting-ledger drawing of an amount cell: the cell is divided from the
// right into boxes one digit wide; the amount, with two decimals and without
// the decimal point, is written one character per box; the line at the
// decimal point is red, the lines between thousands groups green, the others
// silver; negative amounts are red.

#include <QChar>
#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;
class QFont;

namespace platform {

struct LedgerLayout {
    struct Box {
        QRectF rect;
        QChar ch;
    };
    struct Line {
        double x = 0;
        QColor color;
    };
    QList<Box> boxes;   // characters, left to right
    QList<Line> lines;  // vertical lines, right to left
    bool negative = false;
};

inline const QColor kLedgerDecimalLine{255, 0, 0};
inline const QColor kLedgerThousandsLine{0, 0x80, 0};
inline const QColor kLedgerOtherLine{0xC0, 0xC0, 0xC0};

// The characters written for an amount: "0.00" format without the point.
QString ledgerDigits(double value);
// `hasValue` false draws the lines only (an empty cell).
LedgerLayout ledgerLayout(const QRectF& cell, double boxWidth, double value, bool hasValue = true);
// Box width for a font: the width of "8" plus 4 pixels.
double ledgerBoxWidth(const QFont& font);
void paintLedgerCell(QPainter& painter, const QRectF& cell, double value, bool hasValue, const QColor& textColor);

}  // namespace platform
