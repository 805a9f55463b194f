/*
 * Keeps the bill lists' default date range in the CurrentWork section of SystemSet.ini and turns
 * it into concrete dates. Reading parses the file by hand into a table of lowercased keys, then
 * checks each value against its allowed range or date formats. Writing goes through QSettings and
 * flushes to disk at once. rangeOn is the only step that uses today's date.
 */
#include "BillListDates.h"

#include "SessionState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

namespace {

const QString kGroup = QStringLiteral("CurrentWork");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The keys of the section as written in the file, read afresh each time (the
// file may change under the program; no cached copy is trusted).
QHash<QString, QString> readSection(const QString& path) {
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
    bool inSection = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // A section header switches the state on every header line, so a later section ends
        // CurrentWork. The match ignores case and blanks inside the brackets, so "[ currentwork ]"
        // matches too.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(kGroup, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines without '=' and lines that start with '=' (an empty key).
        if (!inSection || eq <= 0) continue;
        const QString key = line.left(eq).trimmed().toLower();
        // The first occurrence wins; a repeated key later in the section is ignored.
        if (!keys.contains(key)) keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

QDate readDate(const QHash<QString, QString>& keys, const char* key) {
    const QString text = keys.value(QLatin1String(key).toString().toLower());
    // The formats are tried in order, so a month or day written without a leading zero is taken by
    // the second format.
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid()) return d;
    }
    // An empty or unparsable value gives an invalid date, which rangeOn reads as today.
    return {};
}

int readInt(const QHash<QString, QString>& keys, const char* key, int fallback, int low, int high) {
    bool ok = false;
    const int v = keys.value(QLatin1String(key).toString().toLower()).toInt(&ok);
    // A value that is not a number, or is out of range, gives the fallback. For example, Day=45
    // with the range 0..30 gives the default.
    return ok && v >= low && v <= high ? v : fallback;
}

}  // namespace

QString SystemSetIniPath() { return session::ProgramFile(QStringLiteral("System/SystemSet.ini")); }

BillListDates ReadBillListDates(bool forSettingsWindow) {
    return ReadBillListDates(SystemSetIniPath(), forSettingsWindow);
}

BillListDates ReadBillListDates(const QString& path, bool forSettingsWindow) {
    BillListDates d;
    // The settings window neither defaults to nor accepts Day 0: there its lower bound is also 1,
    // so a stored Day=0 reads as 1. A bill list keeps 0.
    const int dayDefault = forSettingsWindow ? 1 : 0;
    d.day = dayDefault;
    const QHash<QString, QString> keys = readSection(path);
    d.itemIndex = readInt(keys, "ItemIndex", BillListDates::Today, BillListDates::Today, BillListDates::All);
    d.day = readInt(keys, "Day", dayDefault, forSettingsWindow ? 1 : 0, 30);
    d.dateA = readDate(keys, "DateA");
    d.dateB = readDate(keys, "DateB");
    return d;
}

void WriteBillListDates(const BillListDates& d) {
    const QString path = SystemSetIniPath();
    // Creates the System folder when it is missing, so that QSettings can create the file in it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(kGroup + QStringLiteral("/ItemIndex"), d.itemIndex);
    ini.setValue(kGroup + QStringLiteral("/Day"), d.day);
    ini.setValue(kGroup + QStringLiteral("/DateA"), d.dateA.toString(kDateFormat));
    ini.setValue(kGroup + QStringLiteral("/DateB"), d.dateB.toString(kDateFormat));
    // Flushes now: readSection opens the file itself, so a bill list opened right afterwards sees
    // the new values.
    ini.sync();
}

BillListDates::Range BillListDates::rangeOn(const QDate& today) const {
    // Today is the default: from = to = today, filtered. Any itemIndex not handled below falls
    // through to default and keeps this.
    Range r{today, today, true};
    switch (itemIndex) {
    case ThisMonth:
        r.from = QDate(today.year(), today.month(), 1);
        r.to = QDate(today.year(), today.month(), today.daysInMonth());
        break;
    // Day 7 gives today-7 to today, eight days counted inclusively.
    case LastDays: r.from = today.addDays(-day); break;
    case Fixed:
        r.from = dateA.isValid() ? dateA : today;
        r.to = dateB.isValid() ? dateB : today;
        break;
    // The dates stay at today; only the filter is dropped.
    case All: r.filtered = false; break;
    default: break;
    }
    return r;
}
