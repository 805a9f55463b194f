/*
 * Draws the month of m_date as a 7×7 grid, with row 0 holding weekday names and rows 1..6 the
 * days, and lets a click pick a day. The setters reject or clamp values and pass them to setDate,
 * which repaints and emits changed only when the date actually moves. Painting and hit testing
 * share the cell geometry of cellRect and the day placement of dayAt. Each day cell's lower text
 * comes from the tools lunar functions, and the optional hooks let callers paint around a cell.
 */
#include "TCalendarEx.h"

#include <QMouseEvent>
#include <QPainter>

TCalendarEx::TCalendarEx(QWidget* parent) : QWidget(parent), m_date(QDate::currentDate()) {
    setObjectName(QStringLiteral("Calendar"));
    setMinimumSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
}

// Each column gets 62 px, and the height fits the header plus six rows.
QSize TCalendarEx::sizeHint() const { return {7 * 62, kHeaderHeight + 6 * kRowHeight}; }

void TCalendarEx::setDate(const QDate& date) {
    // Invalid or unchanged dates return early, so changed is not emitted for them.
    if (!date.isValid() || date == m_date) return;
    m_date = date;
    update();
    emit changed();
}

void TCalendarEx::setYear(int year) {
    const QDate first(year, m_date.month(), 1);
    if (!first.isValid()) return;
    // Clamps the day: 29 February moved to a non-leap year becomes 28 February. A year that gives
    // an invalid date leaves the date as it is.
    setDate(QDate(year, m_date.month(), std::min(m_date.day(), first.daysInMonth())));
}

void TCalendarEx::setMonth(int month) {
    const QDate first(m_date.year(), month, 1);
    // A month outside 1..12 gives an invalid first day and is ignored. 31 January with setMonth(2)
    // becomes the last day of February.
    if (!first.isValid()) return;
    setDate(QDate(m_date.year(), month, std::min(m_date.day(), first.daysInMonth())));
}

void TCalendarEx::setDay(int day) {
    if (day < 1 || day > m_date.daysInMonth()) return;
    setDate(QDate(m_date.year(), m_date.month(), day));
}

// dayOfWeek runs from 1 (Monday) to 7 (Sunday), and % 7 moves Sunday to column 0.
int TCalendarEx::firstColumn() const { return QDate(m_date.year(), m_date.month(), 1).dayOfWeek() % 7; }

int TCalendarEx::dayAt(int col, int row) const {
    if (row < 1 || row > 6 || col < 0 || col > 6) return 0;
    // With day 1 on a Wednesday (column 3), cell (3,1) holds 1 and (0,2) holds 5, while (0,1)
    // gives -2 and is returned as 0.
    const int day = (row - 1) * 7 + col - firstColumn() + 1;
    return day >= 1 && day <= m_date.daysInMonth() ? day : 0;
}

QRect TCalendarEx::cellRect(int col, int row) const {
    // Integer division leaves any leftover width unpainted at the right.
    const int w = width() / 7;
    if (row == 0) return {col * w, 0, w, kHeaderHeight};
    // Rows grow with the widget but never shrink below kRowHeight, so a short widget clips the
    // bottom rows.
    const int rowH = std::max(kRowHeight, (height() - kHeaderHeight) / 6);
    return {col * w, kHeaderHeight + (row - 1) * rowH, w, rowH};
}

void TCalendarEx::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    static const char* const weekdays[] = {"日", "一", "二", "三", "四", "五", "六"};
    QFont base = font();
    for (int col = 0; col < 7; ++col) {
        const QRect r = cellRect(col, 0);
        p.fillRect(r, QColor(30, 90, 160));
        p.setPen(Qt::white);
        QFont f = base;
        f.setPixelSize(12);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(weekdays[col]));
    }
    for (int row = 1; row <= 6; ++row) {
        for (int col = 0; col < 7; ++col) {
            const QRect r = cellRect(col, row);
            const int day = dayAt(col, row);
            // The highlight is painted before the hooks and the text; day 0 never matches, because
            // day() is at least 1.
            if (day == m_date.day()) p.fillRect(r, QColor(255, 236, 179));
            // Called for every grid cell, including empty ones, with no day passed.
            if (beforeDrawCell) beforeDrawCell(p, col, row, r);
            p.setPen(QColor(220, 220, 220));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            if (day > 0) {
                const QDate d(m_date.year(), m_date.month(), day);
                const bool weekend = col == 0 || col == 6;
                QFont big = base;
                big.setPixelSize(16);
                big.setBold(true);
                p.setFont(big);
                p.setPen(weekend ? QColor(200, 30, 30) : Qt::black);
                p.drawText(QRect(r.left(), r.top() + 1, r.width(), r.height() / 2), Qt::AlignCenter,
                           QString::number(day));
                const QString festival = tools::festivalOn(d);
                // The term is looked up only when there is no festival, following cellText's
                // order. The colour therefore matches the label shown: red for a festival, green
                // for a term, grey otherwise.
                const QString term = festival.isEmpty() ? tools::solarTermOn(d) : QString();
                QFont small = base;
                small.setPixelSize(11);
                p.setFont(small);
                p.setPen(!festival.isEmpty() ? QColor(200, 30, 30)
                                             : (!term.isEmpty() ? QColor(0, 120, 60) : QColor(90, 90, 90)));
                p.drawText(QRect(r.left(), r.center().y() + 2, r.width(), r.bottom() - r.center().y() - 2),
                           Qt::AlignCenter, tools::cellText(d));
            }
            if (afterDrawCell) afterDrawCell(p, col, row, r);
        }
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(30, 90, 160), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TCalendarEx::mousePressEvent(QMouseEvent* event) {
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col < 7; ++col)
            if (cellRect(col, row).contains(event->position().toPoint())) {
                const int day = dayAt(col, row);
                if (day > 0) {
                    // Clicking the selected day emits changed again, because setDate would return
                    // without emitting it. Empty cells and the header do nothing.
                    if (day == m_date.day())
                        emit changed();
                    else
                        setDay(day);
                }
                // Stops at the first cell that contains the point.
                return;
            }
}
