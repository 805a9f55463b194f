#include "BillListDates.h"

#include "SessionState.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kGroup = QStringLiteral("CurrentWork");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QDate readDate(const QSettings& ini, const QString& key, const QDate& fallback) {
    const QVariant value = ini.value(kGroup + QLatin1Char('/') + key);
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    const QString text = value.toString().trimmed();
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid()) return d;
    }
    return fallback;
}

int readInt(const QSettings& ini, const QString& key, int fallback, int low, int high) {
    bool ok = false;
    const int v = ini.value(kGroup + QLatin1Char('/') + key).toString().trimmed().toInt(&ok);
    return ok && v >= low && v <= high ? v : fallback;
}

}  // namespace

QString SystemSetIniPath() { return session::ProgramFile(QStringLiteral("System/SystemSet.ini")); }

BillListDates ReadBillListDates(bool forSettingsWindow) { return ReadBillListDates(SystemSetIniPath(), forSettingsWindow); }

BillListDates ReadBillListDates(const QString& path, bool forSettingsWindow) {
    const QDate today = QDate::currentDate();
    BillListDates d;
    d.dateA = d.dateB = today;
    const int dayDefault = forSettingsWindow ? 1 : 0;
    d.day = dayDefault;
    if (!QFileInfo::exists(path)) return d;
    QSettings ini(path, QSettings::IniFormat);
    d.itemIndex = readInt(ini, QStringLiteral("ItemIndex"), BillListDates::Today, BillListDates::Today, BillListDates::All);
    d.day = readInt(ini, QStringLiteral("Day"), dayDefault, forSettingsWindow ? 1 : 0, 30);
    d.dateA = readDate(ini, QStringLiteral("DateA"), today);
    d.dateB = readDate(ini, QStringLiteral("DateB"), today);
    return d;
}

void WriteBillListDates(const BillListDates& d) {
    const QString path = SystemSetIniPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(kGroup + QStringLiteral("/ItemIndex"), d.itemIndex);
    ini.setValue(kGroup + QStringLiteral("/Day"), d.day);
    ini.setValue(kGroup + QStringLiteral("/DateA"), d.dateA.toString(kDateFormat));
    ini.setValue(kGroup + QStringLiteral("/DateB"), d.dateB.toString(kDateFormat));
    ini.sync();
}

BillListDates::Range BillListDates::rangeOn(const QDate& today) const {
    Range r{today, today, true};
    switch (itemIndex) {
    case ThisMonth:
        r.from = QDate(today.year(), today.month(), 1);
        r.to = QDate(today.year(), today.month(), today.daysInMonth());
        break;
    case LastDays:
        r.from = today.addDays(-day);
        break;
    case Fixed:
        r.from = dateA.isValid() ? dateA : today;
        r.to = dateB.isValid() ? dateB : today;
        break;
    case All:
        r.filtered = false;
        break;
    default:
        break;
    }
    return r;
}
