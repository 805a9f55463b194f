/*
 * Turns loosely typed values and typed text into numbers, rounds money, and builds month bounds,
 * audit state texts and LIKE literals. Invalid, null and blank-text values read as zero through
 * emptyOrNull; any other value goes through toNumber, which throws a DataSetError when the value
 * is not a number.
 */
#include "ValueHelpers.h"

#include "dataset/DataSetErrors.h"
#include "dataset/NumberFormat.h"
#include "services/DialogService.h"

#include <algorithm>
#include <cmath>

namespace {

bool emptyOrNull(const QVariant& v) {
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

double toNumber(const QVariant& v) {
    // A true Boolean reads as -1 and false as 0, so VarToFloatDef(true) is -1.0.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok) throw platform::DataSetError(QStringLiteral("'%1' 不是有效的数值").arg(v.toString()));
    return d;
}

}  // namespace

double VarToFloatDef(const QVariant& value) { return emptyOrNull(value) ? 0.0 : toNumber(value); }

// llround rounds halves away from zero: 2.5 gives 3, and -2.5 gives -3.
qint64 VarToIntDef(const QVariant& value) { return emptyOrNull(value) ? 0 : std::llround(toNumber(value)); }

QString VarToNumStr(const QVariant& value) {
    return emptyOrNull(value) ? QStringLiteral("0") : platform::floatText(toNumber(value));
}

double MoneyStrToFloat(const QString& text) {
    if (text.trimmed().isEmpty()) return 0;
    QString t = text;
    // Thousand separators are removed before parsing; text that is still not a number, such as
    // "12a", throws.
    t.remove(QLatin1Char(','));
    return toNumber(t);
}

double RoundFloat(const QVariant& value, int decimals) {
    const QString pattern =
        decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
    // Rounds by formatting with `decimals` zeros after the point (2 gives "0.00") and reading the
    // text back; zero or fewer decimals give a whole number.
    return platform::formatNumber(pattern, VarToFloatDef(value)).toDouble();
}

double RoundCents(double amount) {
    double cents = amount * 100;
    if (!std::isfinite(cents)) return amount;
    // to a ten-thousandth of a cent first, so that 1.005 (stored as
    // 1.00499...) rounds as the 1.005 that was typed
    if (std::fabs(cents) < 1e11) cents = std::round(cents * 1e4) / 1e4;
    // 1.005 * 100 is 100.4999..., which the first step makes 100.5; round then gives 101, so the
    // result is 1.01.
    return std::round(cents) / 100;
}

bool IsZeroText(const QString& text) {
    if (text.trimmed().isEmpty()) return true;
    QString t = text;
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double d = t.trimmed().toDouble(&ok);
    // Text that does not parse, such as "abc", does not count as zero.
    return ok && d == 0;
}

QDate FirstDayOfMonth(const QDate& date) { return QDate(date.year(), date.month(), 1); }

QDate LastDayOfMonth(const QDate& date) { return QDate(date.year(), date.month(), date.daysInMonth()); }

QString DigitToChinese(const QString& digit) {
    static const QStringList names{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                   QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                   QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九")};
    if (digit.size() == 1 && digit[0] >= QLatin1Char('1') && digit[0] <= QLatin1Char('9'))
        return names[digit[0].unicode() - '1'];
    return QStringLiteral("0");
}

namespace {
// 1..99 in Chinese numerals.
QString chineseNumber(int n) {
    // 23 gives 二, 十, 三; below 20 there is no tens digit, so 12 is 十二 and 20 is 二十.
    const QString tens = n >= 20 ? DigitToChinese(QString::number(n / 10)) : QString();
    if (n < 10) return DigitToChinese(QString::number(n));
    return tens + QStringLiteral("十") + (n % 10 ? DigitToChinese(QString::number(n % 10)) : QString());
}
}  // namespace

QString AuditStatusText(int uFlag, int levels) {
    if (uFlag <= 0) return QStringLiteral("草稿");
    if (uFlag >= std::max(levels, 1)) return QStringLiteral("已审核");
    // Flag 2 with 3 levels gives 二审, and levels below 1 count as 1. Flags of 100 or more lie past
    // chineseNumber's range and show their digits.
    return (uFlag < 100 ? chineseNumber(uFlag) : QString::number(uFlag)) + QStringLiteral("审");
}

void NumberKeyPress(QChar& key) {
    const bool pass = key == QChar(0x08) || key == QLatin1Char('-') || key == QLatin1Char('.') ||
                      (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
    if (pass) return;
    key = QChar();
    platform::DialogService::instance().beep();
}

QString LikeLiteral(const QString& text) {
    static const QString special = QStringLiteral("#*?[_%");
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // "50%" becomes "50[%]".
        if (special.contains(c))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}
