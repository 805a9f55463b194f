#pragma once
// The date range a bill list opens with, per computer, from the section
// CurrentWork of System/SystemSet.ini (kept by the settings window):
// ItemIndex 0 today, 1 this month, 2 the last Day days up to today, 3 DateA to
// DateB, 4 every date (today shown, the date filter off).

#include <QDate>
#include <QString>

struct ListDateRange {
    QDate from, to;
    bool filtered = true;  // false: the list shows every date
};

ListDateRange DefaultListDateRange(const QString& iniFile, const QDate& today);

// The day the bill lists and the reference window call today: the
// computer's date unless a test has set another (ListTodayOverride).
QDate ListToday();
QDate& ListTodayOverride();

// System/SystemSet.ini of the program folder.
QString ListSettingsFile();
