/*
 * Formats numbers with the screens' pattern language. formatNumber splits a pattern into sections
 * and picks the one for zero, negative or positive values. formatSection cuts that section into a
 * literal prefix, a placeholder body and a literal suffix, rounds the value to the body's decimal
 * places, then pads and groups the digits. floatText, dateText and dateTimeText give the default
 * texts used when no pattern applies; JsonValues uses them too.
 */
#include "NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Splits a pattern into sections at ';' outside quotes.
QStringList sections(const QString& pattern) {
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            current += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece is always appended, so "0;" gives two sections with an empty second one;
    // formatNumber checks for empty sections for this reason.
    out << current;
    return out;
}

bool isPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

QString formatSection(const QString& section, double value, bool withSign) {
    QString prefix, suffix, body;
    // The state only moves forward. The first literal after a placeholder switches to the suffix
    // for good.
    int state = 0;  // 0 prefix, 1 body, 2 suffix
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (state == 0 ? prefix : suffix) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            if (state == 1) state = 2;
            continue;
        }
        if (isPlaceholder(c) && state < 2) {
            state = 1;
            body += c;
        } else if (isPlaceholder(c)) {
            body += c;  // placeholder after a literal: keep it in the number part
        } else {
            if (state == 1) state = 2;
            (state == 0 ? prefix : suffix) += c;
        }
    }
    // A section without placeholders shows only its literal text and ignores the value.
    if (body.isEmpty()) return prefix + suffix;

    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString decPart = dot < 0 ? QString() : body.mid(dot + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = int(decPart.count(QLatin1Char('0')));
    // For "#,0.###": intPart "#,0", grouping on, minInt 1, minDec 0, maxDec 3.
    const int maxDec = minDec + int(decPart.count(QLatin1Char('#')));

    // The value is rounded to maxDec places here, and trailing zeros are then cut back to minDec.
    // With 12.5, "#,0.###" gives "12.500" and then "12.5", while "0.00" gives "12.50".
    QString digits = QString::number(std::fabs(value), 'f', maxDec);
    QString ip = digits, dp;
    const int p = digits.indexOf(QLatin1Char('.'));
    if (p >= 0) {
        ip = digits.left(p);
        dp = digits.mid(p + 1);
    }
    while (dp.size() > minDec && dp.endsWith(QLatin1Char('0'))) dp.chop(1);
    const auto hasNonZeroDigit = [](const QString& t) {
        return std::any_of(t.begin(), t.end(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    };
    // Zero is judged after rounding, so -0.0004 with "0.00" prints "0.00" and not "-0.00".
    const bool zero = !hasNonZeroDigit(ip) && !hasNonZeroDigit(dp);
    // With no '0' before the point, a zero integer part disappears: 0.5 with "#.00" gives ".50".
    if (ip == QLatin1String("0") && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend(QLatin1Char('0'));
    // Digits are grouped from the right: 1234567 gives "1,234,567". Four digits or more are needed
    // for any comma to appear.
    if (thousands && ip.size() > 3) {
        QString grouped;
        int count = 0;
        for (int i = int(ip.size()) - 1; i >= 0; --i) {
            grouped.prepend(ip[i]);
            if (++count % 3 == 0 && i > 0) grouped.prepend(QLatin1Char(','));
        }
        ip = grouped;
    }
    QString number = ip;
    if (!dp.isEmpty()) number += QLatin1Char('.') + dp;
    // An all-'#' pattern with a zero value would otherwise print nothing.
    if (number.isEmpty()) number = QStringLiteral("0");
    // The minus sign goes before the prefix. Only the positive section adds it, because the
    // negative and zero sections are called with withSign false.
    const bool negative = withSign && value < 0 && !zero;
    return (negative ? QStringLiteral("-") : QString()) + prefix + number + suffix;
}

}  // namespace

QString formatNumber(const QString& pattern, double value) {
    if (pattern.isEmpty()) return floatText(value);
    const QStringList parts = sections(pattern);
    if (value == 0 && parts.size() >= 3 && !parts[2].isEmpty()) return formatSection(parts[2], value, false);
    // A negative section formats the absolute value and adds no sign of its own: "0;(0)" gives
    // "(5)" for -5.
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty()) return formatSection(parts[1], value, false);
    return formatSection(parts[0], value, true);
}

QString floatText(double value) {
    // This keeps a negative zero from printing as "-0".
    if (value == 0) return QStringLiteral("0");
    // 15 significant digits in 'g' form. Very large or very small magnitudes switch to exponent
    // notation.
    QString text = QString::number(value, 'g', 15);
    return text;
}

// An invalid date gives an empty string; so does an invalid date-time below.
QString dateText(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

QString dateTimeText(const QDateTime& dateTime) {
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

}  // namespace platform
