/*
 * Checks the lunar-calendar functions and the TCalendarExFrm window against fixed dates. The
 * functions are tested for lunar year, month and day with leap months, for cell text (festivals,
 * solar terms, day names) and for the sexagenary year, month, day and hour names. The window tests
 * check that its spin boxes and labels follow the calendar's date, that day, month and year
 * changes respect month lengths, and that a day-29 cell in September 2024 is drawn in a colour
 * that October's 29 is not.
 */
#include "ShellFixture.h"
#include "tools/LunarCalendar.h"
#include "tools/TCalendarEx.h"
#include "tools/TCalendarExFrm.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using namespace tools;

// Each case gives a Gregorian date and its expected lunar year, month, day and leap flag. The
// lunar year only turns on its first day: 2024-02-09 is still 2023, month 12, day 30. 2020-05-23
// opens leap month 4, while the day before is day 30 of the ordinary month 4.
TEST(LunarCalendar, SpringFestivalsAndLeapMonths) {
    struct Case {
        QDate date;
        int year, month, day;
        bool leap;
    };
    const Case cases[] = {
        {QDate(1901, 2, 19), 1901, 1, 1, false}, {QDate(1949, 1, 29), 1949, 1, 1, false},
        {QDate(2000, 2, 5), 2000, 1, 1, false},  {QDate(2020, 1, 25), 2020, 1, 1, false},
        {QDate(2023, 1, 22), 2023, 1, 1, false}, {QDate(2024, 2, 10), 2024, 1, 1, false},
        {QDate(2025, 1, 29), 2025, 1, 1, false}, {QDate(2024, 2, 9), 2023, 12, 30, false},
        {QDate(2020, 5, 23), 2020, 4, 1, true},  {QDate(2020, 5, 22), 2020, 4, 30, false},
        {QDate(2023, 3, 22), 2023, 2, 1, true},  {QDate(2025, 7, 25), 2025, 6, 1, true},
    };
    for (const Case& c : cases) {
        const LunarDate l = lunarDate(c.date);
        // Names the date in any failure below, because the loop otherwise gives no hint which case
        // failed.
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(l.year, c.year);
        EXPECT_EQ(l.month, c.month);
        EXPECT_EQ(l.day, c.day);
        EXPECT_EQ(l.leap, c.leap);
    }
    // cellText prefers a festival name, then a leap-month opening, then the plain lunar day.
    // 2024-02-29 is 19 days after the new year on 02-10, so it reads day twenty.
    EXPECT_EQ(cellText(QDate(2024, 2, 10)), QStringLiteral("春节"));
    EXPECT_EQ(cellText(QDate(2024, 2, 9)), QStringLiteral("除夕"));
    EXPECT_EQ(cellText(QDate(2023, 3, 22)), QStringLiteral("闰二月"));
    EXPECT_EQ(cellText(QDate(2024, 2, 11)), QStringLiteral("初二"));
    EXPECT_EQ(cellText(QDate(2024, 2, 29)), QStringLiteral("二十"));
    EXPECT_EQ(cellText(QDate(2024, 9, 17)), QStringLiteral("中秋节"));
}

// An empty term means no solar term falls that day; 02-03 and 02-05 bracket the 立春 of 2024-02-04.
TEST(LunarCalendar, SolarTermsFallOnTheirPublishedDays) {
    const struct {
        QDate date;
        const char* term;
    } cases[] = {{QDate(2024, 2, 4), "立春"},   {QDate(2025, 2, 3), "立春"},  {QDate(2024, 4, 4), "清明"},
                 {QDate(2022, 4, 5), "清明"},   {QDate(2024, 6, 21), "夏至"}, {QDate(2023, 12, 22), "冬至"},
                 {QDate(2024, 12, 21), "冬至"}, {QDate(2024, 3, 20), "春分"}, {QDate(2024, 2, 3), ""},
                 {QDate(2024, 2, 5), ""},       {QDate(2023, 12, 21), ""}};
    for (const auto& c : cases)
        EXPECT_EQ(solarTermOn(c.date), QString::fromUtf8(c.term)) << c.date.toString(Qt::ISODate).toStdString();
    // On a term's day, the cell shows the term instead of the lunar day name.
    EXPECT_EQ(cellText(QDate(2024, 4, 4)), QStringLiteral("清明"));
}

// The year name turns at the lunar new year (2024-02-10 versus 02-09), the month name at 立春 (02-03
// still gives 乙丑), and the hour name runs from midnight 甲子 to noon 庚午.
TEST(LunarCalendar, SexagenaryNames) {
    const QDate newYear(2024, 2, 10);
    EXPECT_EQ(yearGanZhi(newYear), QStringLiteral("甲辰"));
    EXPECT_EQ(animalOf(newYear), QStringLiteral("龙"));
    EXPECT_EQ(yearGanZhi(newYear.addDays(-1)), QStringLiteral("癸卯"));
    EXPECT_EQ(animalOf(newYear.addDays(-1)), QStringLiteral("兔"));
    EXPECT_EQ(monthGanZhi(newYear), QStringLiteral("丙寅"));
    EXPECT_EQ(monthGanZhi(QDate(2024, 2, 3)), QStringLiteral("乙丑"));  // before 立春
    EXPECT_EQ(dayGanZhi(newYear), QStringLiteral("甲辰"));
    EXPECT_EQ(dayGanZhi(QDate(1949, 10, 1)), QStringLiteral("甲子"));
    EXPECT_EQ(hourGanZhi(QDateTime(newYear, QTime(0, 0))), QStringLiteral("甲子"));
    EXPECT_EQ(hourGanZhi(QDateTime(newYear, QTime(12, 0))), QStringLiteral("庚午"));
}

TEST(CalendarWindow, BoxesLabelsAndMonthLengths) {
    EnsureApplication();
    TCalendarExFrm form;
    // Setting the calendar fills the spin boxes and every label; seHour is set to 0 so the hour
    // label shows midnight's name.
    form.Calendar->setDate(QDate(2024, 2, 10));
    form.seHour->setValue(0);
    EXPECT_EQ(form.seYear->value(), 2024);
    EXPECT_EQ(form.seDay->value(), 10);
    EXPECT_EQ(form.lGregorianCalendar->text(), QStringLiteral("公历：2024 年 2 月 10 日"));
    EXPECT_EQ(form.lLunarCalendar->text(), QStringLiteral("农历：2024 年 1 月 1 日"));
    EXPECT_EQ(form.lLunarYear->text(), QStringLiteral("甲辰年 （龙年）"));
    EXPECT_EQ(form.lLunarMonth->text(), QStringLiteral("丙寅月"));
    EXPECT_EQ(form.lLunarDay->text(), QStringLiteral("甲辰日"));
    EXPECT_EQ(form.lLunarHour->text(), QStringLiteral("甲子时"));

    // 31 in a 30-day month changes nothing.
    form.Calendar->setDate(QDate(2024, 4, 15));
    // A day the month lacks is refused: the date stays 15 April and the spin box is put back to
    // 15.
    form.seDay->setValue(31);
    EXPECT_EQ(form.Calendar->date(), QDate(2024, 4, 15));
    EXPECT_EQ(form.seDay->value(), 15);
    // From 31 March to February: its last day.
    form.Calendar->setDate(QDate(2023, 3, 31));
    // Changing the month clamps the day to the new month's last day: 28 in 2023, 29 in the leap
    // year 2024. The year change then turns 29 February 2024 into 28 February 2025.
    form.seMonth->setValue(2);
    EXPECT_EQ(form.Calendar->date(), QDate(2023, 2, 28));
    form.Calendar->setDate(QDate(2024, 3, 31));
    form.seMonth->setValue(2);
    EXPECT_EQ(form.Calendar->date(), QDate(2024, 2, 29));
    form.seYear->setValue(2025);
    EXPECT_EQ(form.Calendar->date(), QDate(2025, 2, 28));

    // The current-date button moves the calendar to today.
    form.btnCurrentDateTime->click();
    EXPECT_EQ(form.Calendar->date(), QDate::currentDate());
}

TEST(CalendarWindow, TwentyNinthOfSeptemberIsMarked) {
    EnsureApplication();
    TCalendarExFrm form;
    form.Calendar->setDate(QDate(2024, 9, 1));
    // The grabbed image is sampled per day. The lambda searches grid rows 1 to 6 for the day's
    // first cell and reads the pixel 3 px inside its lower-left corner. It returns an invalid
    // QColor when the day is not shown.
    const QImage image = form.Calendar->grab().toImage();
    auto lowerHalfColour = [&](int day) {
        for (int row = 1; row <= 6; ++row)
            for (int col = 0; col < 7; ++col)
                if (form.Calendar->dayAt(col, row) == day) {
                    const QRect r = form.Calendar->cellRect(col, row);
                    return image.pixelColor(r.left() + 3, r.bottom() - 3);
                }
        return QColor();
    };
    EXPECT_EQ(lowerHalfColour(29), QColor(192, 220, 192));
    EXPECT_NE(lowerHalfColour(28), QColor(192, 220, 192));
    form.Calendar->setDate(QDate(2024, 10, 1));
    const QImage october = form.Calendar->grab().toImage();
    // In October every cell showing 29 is checked, so no 29 there carries the September mark.
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col < 7; ++col)
            if (form.Calendar->dayAt(col, row) == 29) {
                const QRect r = form.Calendar->cellRect(col, row);
                EXPECT_NE(october.pixelColor(r.left() + 3, r.bottom() - 3), QColor(192, 220, 192));
            }
}
