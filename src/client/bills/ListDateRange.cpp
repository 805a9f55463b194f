#include "ListDateRange.h"

#include "data/ValueHelpers.h"
#include "session/SessionState.h"

#include <QSettings>

namespace {

QDate dateOr(const QVariant& value, const QDate& fallback) {
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    const QString text = value.toString().trimmed();
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid()) return d;
    }
    return fallback;
}

}  // namespace

ListDateRange DefaultListDateRange(const QString& iniFile, const QDate& today) {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("CurrentWork"));
    ListDateRange r{today, today, true};
    switch (ini.value(QStringLiteral("ItemIndex"), 0).toInt()) {
    case 1:
        r.from = FirstDayOfMonth(today);
        r.to = LastDayOfMonth(today);
        break;
    case 2:
        r.from = today.addDays(-ini.value(QStringLiteral("Day"), 0).toInt());
        break;
    case 3:
        r.from = dateOr(ini.value(QStringLiteral("DateA")), today);
        r.to = dateOr(ini.value(QStringLiteral("DateB")), today);
        break;
    case 4:
        r.filtered = false;
        break;
    default:
        break;
    }
    return r;
}

QDate& ListTodayOverride() {
    static QDate today;
    return today;
}

QDate ListToday() { return ListTodayOverride().isValid() ? ListTodayOverride() : QDate::currentDate(); }

QString ListSettingsFile() { return session::ProgramFile(QStringLiteral("System/SystemSet.ini")); }
