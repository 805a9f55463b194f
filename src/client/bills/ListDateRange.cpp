#include "ListDateRange.h"

#include "session/BillListDates.h"

ListDateRange DefaultListDateRange(const QString& iniFile, const QDate& today) {
    // One reader of the file for the settings window and the lists.
    const BillListDates::Range r = ReadBillListDates(iniFile).rangeOn(today);
    return ListDateRange{r.from, r.to, r.filtered};
}

QDate& ListTodayOverride() {
    static QDate today;
    return today;
}

QDate ListToday() { return ListTodayOverride().isValid() ? ListTodayOverride() : QDate::currentDate(); }

QString ListSettingsFile() { return SystemSetIniPath(); }
