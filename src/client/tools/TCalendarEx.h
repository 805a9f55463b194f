#pragma once
// A month grid with Gregorian and Chinese lunar dates: a header row of
// weekday names and six rows of days, weeks starting on Sunday.

#include "LunarCalendar.h"

#include <QDate>
#include <QWidget>
#include <functional>

class TCalendarEx : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 17;
    static constexpr int kRowHeight = 37;

    explicit TCalendarEx(QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    int year() const { return m_date.year(); }
    int month() const { return m_date.month(); }
    int day() const { return m_date.day(); }
    void setYear(int year);
    // A month shorter than the current day moves the day to its last day.
    void setMonth(int month);
    // A day beyond the month's length is ignored.
    void setDay(int day);

    // Day number shown in a cell; 0 for the header row and empty cells.
    int dayAt(int col, int row) const;
    QRect cellRect(int col, int row) const;

    // Lunar values of the current date.
    tools::LunarDate lunar() const { return tools::lunarDate(m_date); }
    QString yearGanZhi() const { return tools::yearGanZhi(m_date); }
    QString monthGanZhi() const { return tools::monthGanZhi(m_date); }
    QString dayGanZhi() const { return tools::dayGanZhi(m_date); }
    QString animal() const { return tools::animalOf(m_date); }
    static QString hourGanZhi(const QDateTime& moment) { return tools::hourGanZhi(moment); }

    // Cell painting hooks: before the control draws a cell and after it.
    using CellHook = std::function<void(QPainter&, int col, int row, const QRect&)>;
    CellHook beforeDrawCell;
    CellHook afterDrawCell;

    QSize sizeHint() const override;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int firstColumn() const;  // column of day 1 in row 1
    QDate m_date;
};
