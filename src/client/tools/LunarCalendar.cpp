/*
 * Turns Gregorian dates into Chinese calendar values for display. lunarDate reads the year, month,
 * day and leap flag from one shared ICU Chinese calendar. Sexagenary names come from modular
 * indexes into the stem and branch strings. Month pillars and solar terms come from the sun's
 * longitude, which sunLongitudeJd computes from a Julian day. festivalOn, solarTermOn and the
 * month and day names feed cellText, which picks one short label per day.
 */
#include "LunarCalendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace tools {

namespace {

const char16_t* const kStems = u"甲乙丙丁戊己庚辛壬癸";
const char16_t* const kBranches = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t* const kAnimals = u"鼠牛虎兔龙蛇马羊猴鸡狗猪";

// Both wrap negative indexes into range; for example, stem(-1) uses index 9 and branch(-1) uses
// index 11.
QChar stem(int i) { return QChar(kStems[((i % 10) + 10) % 10]); }
QChar branch(int i) { return QChar(kBranches[((i % 12) + 12) % 12]); }

// Solar terms by ecliptic longitude / 15, starting at 0° (春分).
const char* const kTerms[24] = {"春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至", "小暑",
                                "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬",
                                "小雪", "大雪", "冬至", "小寒", "大寒", "立春", "雨水", "惊蛰"};

constexpr double kPi = 3.14159265358979323846;
double rad(double deg) { return deg * kPi / 180.0; }
double norm360(double x) {
    x = std::fmod(x, 360.0);
    return x < 0 ? x + 360.0 : x;
}

// Julian day (UT) of midnight China time at the start of `date`.
double chinaMidnightJd(const QDate& date) { return double(date.toJulianDay()) - 0.5 - 8.0 / 24.0; }

double sunLongitudeJd(double jd) {
    // t counts Julian centuries from JD 2451545 (J2000.0).
    const double t = (jd + 69.0 / 86400.0 - 2451545.0) / 36525.0;  // dynamical time, ~69 s ahead
    // The mean longitude plus the equation of centre c, taken from the mean anomaly m, gives the
    // true longitude. The last two terms, with omega, turn it into the apparent longitude.
    const double l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double m = rad(357.52911 + 35999.05029 * t - 0.0001537 * t * t);
    const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(m) +
                     (0.019993 - 0.000101 * t) * std::sin(2 * m) + 0.000289 * std::sin(3 * m);
    const double omega = rad(125.04 - 1934.136 * t);
    return norm360(l0 + c - 0.00569 - 0.00478 * std::sin(omega));
}

// One calendar per thread of use (the user-interface thread).
icu::Calendar& chineseCalendar() {
    static std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        // createInstance adopts the zone it is given, so a clone of ICU's shared GMT zone is
        // passed.
        std::unique_ptr<icu::Calendar> c(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                                       icu::Locale("zh_CN@calendar=chinese"), status));
        return c;
    }();
    return *calendar;
}

}  // namespace

LunarDate lunarDate(const QDate& date) {
    LunarDate lunar;
    if (!date.isValid()) return lunar;
    icu::Calendar& cal = chineseCalendar();
    UErrorCode status = U_ZERO_ERROR;
    // Noon UTC of the day: the calendar works in GMT, so the fields are those of the civil date.
    const double ms = (double(date.toJulianDay()) - 2440588.0) * 86400000.0 + 12 * 3600000.0;
    cal.setTime(ms, status);
    const int extendedYear = cal.get(UCAL_EXTENDED_YEAR, status);
    lunar.cycleYear = cal.get(UCAL_YEAR, status);
    // UCAL_MONTH counts from 0, hence the +1. A leap month keeps the number of the month it
    // follows and is marked by UCAL_IS_LEAP_MONTH.
    lunar.month = cal.get(UCAL_MONTH, status) + 1;
    lunar.day = cal.get(UCAL_DATE, status);
    lunar.leap = cal.get(UCAL_IS_LEAP_MONTH, status) != 0;
    lunar.year = extendedYear - 2637;
    // ICU calls do nothing once status records a failure, so this single check covers every read
    // above. Any failure yields a default LunarDate, as an invalid date does.
    if (U_FAILURE(status)) return LunarDate{};
    return lunar;
}

QString ganZhi(int index) {
    // The index is first reduced to 0..59; stem and branch then take it mod 10 and mod 12, so 40
    // gives 甲辰.
    index = ((index % 60) + 60) % 60;
    return QString(stem(index)) + branch(index);
}

// cycleYear is 1-based, hence the -1: cycleYear 41 gives ganZhi(40), which is 甲辰.
QString yearGanZhi(const QDate& date) { return ganZhi(lunarDate(date).cycleYear - 1); }

// Adding 60 keeps the index non-negative: cycleYear 41 gives (40+60)%12 = 4, which is 龙.
QString animalOf(const QDate& date) { return QString(QChar(kAnimals[(lunarDate(date).cycleYear - 1 + 60) % 12])); }

QString monthGanZhi(const QDate& date) {
    // Longitude at the end of the day: a month begins on the day of its term.
    const double lon = sunLongitudeJd(chinaMidnightJd(date) + 1.0);
    // 315° is 立春 (kTerms index 21 × 15°), and each 30° past it is one month. For example, a
    // longitude of 350° gives m = 1, the 卯 month.
    const int m = int(norm360(lon - 315.0) / 30.0);  // 0 = 寅 month (from 立春)
    int solarYear = date.year();
    // Dates early in the year that fall before 立春 take the previous year's stem.
    if (date.month() <= 2 && m >= 10) solarYear -= 1;  // 子 and 丑 months of January and February
    const int yearStem = ((solarYear - 4) % 10 + 10) % 10;
    // The month stem follows from the year stem. For 2024, yearStem is 0 (甲), so m = 1 gives
    // (0+2+1)%10 = 3, which is 丁, and the result is 丁卯.
    const int monthStem = ((yearStem % 5) * 2 + 2 + m) % 10;
    return QString(stem(monthStem)) + branch(m + 2);
}

// The day index is JD − 11 mod 60. For example, 2000-01-01 has JD 2451545, which gives 54, 戊午.
QString dayGanZhi(const QDate& date) { return ganZhi(int((date.toJulianDay() - 11) % 60)); }

QString hourGanZhi(const QDateTime& moment) {
    const int hour = moment.time().hour();
    QDate day = moment.date();
    // The 子 hour starts at 23:00, so 23:xx takes the next day's stem.
    if (hour == 23) day = day.addDays(1);
    const int dayStem = int(((day.toJulianDay() - 11) % 60) % 10);
    // Each branch covers two clock hours: hour 23 or 0 gives 0 (子), hour 1 gives 1 (丑), and hour 3
    // gives 2 (寅).
    const int b = ((hour + 1) / 2) % 12;
    // The hour stem advances two per day stem. A 甲 day (0) at hour 3 gives stem 2, so the result
    // is 丙寅.
    return QString(stem(dayStem * 2 + b)) + branch(b);
}

double sunLongitude(const QDateTime& utc) {
    const QDateTime u = utc.toUTC();
    // Julian day numbers begin at noon, hence the −0.5; the time of day is then added as a
    // fraction of a day.
    const double jd = double(u.date().toJulianDay()) - 0.5 + u.time().msecsSinceStartOfDay() / 86400000.0;
    return sunLongitudeJd(jd);
}

QString solarTermOn(const QDate& date) {
    const double start = sunLongitudeJd(chinaMidnightJd(date));
    const double end = sunLongitudeJd(chinaMidnightJd(date) + 1.0);
    // Compares the 15° sectors at the China midnights that open and close the day. A term falls on
    // the day when the sector changes between them.
    const int a = int(start / 15.0);
    // When the longitude wraps past 360° overnight, end gets 360 added. For example, start 359.5°
    // and end 0.5° give a = 23 and b = 24, and b % 24 = 0 selects 春分.
    const int b = int((end < start ? end + 360.0 : end) / 15.0);
    if (a == b) return QString();
    return QString::fromUtf8(kTerms[b % 24]);
}

QString lunarMonthName(int month, bool leap) {
    static const char* const names[] = {"正", "二", "三", "四", "五", "六", "七", "八", "九", "十", "冬", "腊"};
    if (month < 1 || month > 12) return QString();
    return (leap ? QStringLiteral("闰") : QString()) + QString::fromUtf8(names[month - 1]) + QStringLiteral("月");
}

QString lunarDayName(int day) {
    static const char* const digits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    if (day < 1 || day > 30) return QString();
    // Day 10 is 初十, days 11..19 are 十 plus a digit, and days 21..29 use 廿, so 21 gives 廿一.
    if (day <= 10) return QStringLiteral("初") + QString::fromUtf8(digits[day]);
    if (day < 20) return QStringLiteral("十") + QString::fromUtf8(digits[day - 10]);
    if (day == 20) return QStringLiteral("二十");
    if (day < 30) return QStringLiteral("廿") + QString::fromUtf8(digits[day - 20]);
    return QStringLiteral("三十");
}

QString festivalOn(const QDate& date) {
    const LunarDate l = lunarDate(date);
    // Lunar festivals count only in non-leap months.
    if (!l.leap) {
        const struct {
            int m, d;
            const char* name;
        } lunarFestivals[] = {{1, 1, "春节"},    {1, 15, "元宵节"}, {5, 5, "端午节"}, {7, 7, "七夕"},
                              {8, 15, "中秋节"}, {9, 9, "重阳节"},  {12, 8, "腊八"}};
        for (const auto& f : lunarFestivals)
            if (l.month == f.m && l.day == f.d) return QString::fromUtf8(f.name);
        // 除夕 is the last day of month 12, found by checking that tomorrow is 1/1. This works for
        // both 29-day and 30-day 腊月.
        if (l.month == 12) {
            const LunarDate next = lunarDate(date.addDays(1));
            if (next.month == 1 && next.day == 1 && !next.leap) return QStringLiteral("除夕");
        }
    }
    const struct {
        int m, d;
        const char* name;
    } solarFestivals[] = {{1, 1, "元旦"},   {2, 14, "情人节"}, {3, 8, "妇女节"},  {3, 12, "植树节"},
                          {5, 1, "劳动节"}, {5, 4, "青年节"},  {6, 1, "儿童节"},  {7, 1, "建党节"},
                          {8, 1, "建军节"}, {9, 10, "教师节"}, {10, 1, "国庆节"}, {12, 25, "圣诞节"}};
    // Reached only when no lunar festival matched, so a date that has both shows the lunar one.
    for (const auto& f : solarFestivals)
        if (date.month() == f.m && date.day() == f.d) return QString::fromUtf8(f.name);
    return QString();
}

// Each call may run lunarDate up to three times, plus the two longitude computations in
// solarTermOn.
QString cellText(const QDate& date) {
    const QString festival = festivalOn(date);
    if (!festival.isEmpty()) return festival;
    const QString term = solarTermOn(date);
    if (!term.isEmpty()) return term;
    const LunarDate l = lunarDate(date);
    if (l.day == 1) return lunarMonthName(l.month, l.leap);
    return lunarDayName(l.day);
}

}  // namespace tools
