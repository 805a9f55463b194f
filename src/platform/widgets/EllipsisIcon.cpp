/*
 * Paints a transparent 16x16 pixmap with three small dots in the palette's button-text colour and
 * wraps it in an icon.
 */
#include "EllipsisIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace platform {

QIcon ellipsisIcon() {
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QApplication::palette().color(QPalette::ButtonText));
    // The dot centres are at x = 3.5, 8.0 and 12.5, all on y = 11.
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(3.5 + i * 4.5, 11.0), 1.4, 1.4);
    p.end();
    return QIcon(pix);
}

}  // namespace platform
