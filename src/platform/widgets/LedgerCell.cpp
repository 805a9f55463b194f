/*
 * Works out where the boxes, divider lines and characters of a ledger amount cell go, and paints
 * them. ledgerLayout is pure geometry from a cell rectangle, a box width and a value;
 * paintLedgerCell gives it the box width of the painter's font.
 */
#include "LedgerCell.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace platform {

// Rounds to two decimals and drops the point: -1234.5 gives "-123450", with the minus sign taking
// a box of its own. A value that rounds to "-0.00" becomes "000".
QString ledgerDigits(double value) {
    QString s = QString::number(value, 'f', 2);
    if (s == QLatin1String("-0.00")) s = QStringLiteral("0.00");
    s.remove(QLatin1Char('.'));
    return s;
}

LedgerLayout ledgerLayout(const QRectF& cell, double boxWidth, double value, bool hasValue) {
    LedgerLayout out;
    if (boxWidth <= 0) return out;
    // k counts boxes from the right, and each line is the left edge of box k. k = 2 is the line
    // between units and tenths (the decimal point); k = 5, 8, … lie between thousands groups.
    const int count = int(std::floor(cell.width() / boxWidth));
    for (int k = 1; k <= count; ++k) {
        const double x = cell.right() - k * boxWidth;
        // No line is drawn on the cell's own left edge.
        if (x <= cell.left()) break;
        QColor color = kLedgerOtherLine;
        if (k == 2)
            color = kLedgerDecimalLine;
        else if (k > 2 && (k - 2) % 3 == 0)
            color = kLedgerThousandsLine;
        out.lines.append({x, color});
    }
    if (!hasValue || count <= 0) return out;
    QString digits = ledgerDigits(value);
    out.negative = value < 0 && digits != QLatin1String("000");
    // Too long for the cell: fill the boxes with '#' rather than cut digits off.
    if (digits.size() > count) digits = QString(count, QLatin1Char('#'));
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        const int fromRight = n - 1 - i;
        // Characters are right-aligned, the last one in the rightmost box.
        const QRectF box(cell.right() - (fromRight + 1) * boxWidth, cell.top(), boxWidth, cell.height());
        out.boxes.append({box, digits[i]});
    }
    return out;
}

double ledgerBoxWidth(const QFont& font) { return QFontMetricsF(font).horizontalAdvance(QLatin1Char('8')) + 4; }

void paintLedgerCell(QPainter& painter, const QRectF& cell, double value, bool hasValue, const QColor& textColor) {
    const LedgerLayout layout = ledgerLayout(cell, ledgerBoxWidth(painter.font()), value, hasValue);
    painter.save();
    painter.setClipRect(cell);
    for (const LedgerLayout::Line& line : layout.lines) {
        painter.setPen(line.color);
        painter.drawLine(QPointF(line.x, cell.top()), QPointF(line.x, cell.bottom()));
    }
    // The negative colour applies to every character, '#' fill included.
    painter.setPen(layout.negative ? QColor(Qt::red) : textColor);
    for (const LedgerLayout::Box& box : layout.boxes) painter.drawText(box.rect, Qt::AlignCenter, QString(box.ch));
    painter.restore();
}

}  // namespace platform
