#pragma once
// Dates and times as workbook cells: the date serial the spreadsheet counts
// and sorts by, shown through a number format of the date's own kind.

#include <QDateTime>
#include <QVariant>

#include <xlsxwriter.h>

namespace platform {

inline bool isDateValue(const QVariant& v) {
    return (v.typeId() == QMetaType::QDate && v.toDate().isValid()) ||
           (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid());
}

inline lxw_datetime xlsxDateTime(const QVariant& v) {
    const QDateTime t = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
    const QDate d = t.date();
    const QTime h = t.time();
    return lxw_datetime{d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second() + h.msec() / 1000.0};
}

// "yyyy-mm-dd", with the time when the value has one.
inline const char* xlsxDateFormat(const QVariant& v) {
    return v.typeId() == QMetaType::QDateTime && v.toDateTime().time() != QTime(0, 0) ? "yyyy-mm-dd hh:mm:ss"
                                                                                      : "yyyy-mm-dd";
}

}  // namespace platform
