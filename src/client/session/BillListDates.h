#pragma once
// The default date range of the bill lists, kept per computer in
// System/SystemSet.ini of the program folder (section CurrentWork): the
// settings window writes it, every bill list reads it when it opens.
//
//   const BillListDates d = ReadBillListDates();
//   const BillListDates::Range r = d.rangeOn(QDate::currentDate());
//   // r.from, r.to; r.filtered false: no date condition ("所有")

#include <QDate>

struct BillListDates {
    enum Kind {
        Today = 0,      // "当日"
        ThisMonth = 1,  // "当月"
        LastDays = 2,   // "当日前": today - Day to today
        Fixed = 3,      // "时间由": DateA to DateB
        All = 4,        // "所有": no date condition
    };
    int itemIndex = Today;
    int day = 0;         // N of LastDays
    QDate dateA, dateB;  // invalid when the file has none: today, whichever day that is

    struct Range {
        QDate from, to;
        bool filtered = true;
    };
    // The dates a bill list opens with on `today` ("所有" gives today and no filter).
    Range rangeOn(const QDate& today) const;
};

// Reads the file; missing or unusable values take their defaults (range 0,
// no dates, Day 0 for a bill list and 1 for the settings window).
BillListDates ReadBillListDates(bool forSettingsWindow = false);
// The same from another file (tests).
BillListDates ReadBillListDates(const QString& iniFile, bool forSettingsWindow = false);
void WriteBillListDates(const BillListDates& dates);
// The file's path.
QString SystemSetIniPath();
