#pragma once
// The Chinese lunar calendar of a Gregorian date (taken from ICU's Chinese
// calendar), the names of the sexagenary cycle, solar terms and festivals.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tools {

struct LunarDate {
    int year = 0;       // Gregorian number of the year the lunar year begins in
    int month = 0;      // 1..12
    int day = 0;        // 1..30
    bool leap = false;  // a leap (intercalary) month
    int cycleYear = 0;  // 1..60 in the sexagenary cycle (1 = 甲子)
};

LunarDate lunarDate(const QDate& date);

// Sexagenary names ("甲子" ...) of index 0..59.
QString ganZhi(int index);
QString yearGanZhi(const QDate& date);   // of the lunar year
QString animalOf(const QDate& date);     // "鼠" ... of the lunar year
QString monthGanZhi(const QDate& date);  // months begin at the solar terms 立春, 惊蛰 ...
QString dayGanZhi(const QDate& date);
QString hourGanZhi(const QDateTime& moment);  // 23:00 already counts to the next day

// The solar term that falls on the date (China standard time), or "".
QString solarTermOn(const QDate& date);
// The sun's apparent ecliptic longitude in degrees at a moment (UTC).
double sunLongitude(const QDateTime& utc);

QString lunarMonthName(int month, bool leap);  // "正月", "闰四月", "腊月"
QString lunarDayName(int day);                 // "初一" ... "三十"
// Festival of the date: lunar ones first, then Gregorian; "" when none.
QString festivalOn(const QDate& date);
// What a day cell shows below the day number: festival, else solar term,
// else the month's name on its first day, else the lunar day.
QString cellText(const QDate& date);

}  // namespace tools
