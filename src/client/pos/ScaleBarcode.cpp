/*
 * Reads this workstation's layout for scale bar codes and decodes scanned codes by it. Read starts
 * from the struct's defaults and replaces each setting the config gives. ReadScaleBarcode returns
 * NotScale for any code that does not fit a valid layout. It then runs CheckDigitHolds over the
 * whole code, and fills `read` only when that check passes.
 */
#include "ScaleBarcode.h"

#include "session/SysConfig.h"

#include <cmath>

bool ScaleBarcodeLayout::IsValid() const {
    // An empty or cleared pattern fails the length test, so IsValid is false and every code reads
    // as NotScale.
    if (pattern.size() < 8 || pattern.size() > 18 || !pattern.endsWith(QLatin1Char('X'))) return false;
    if (!pattern.contains(QLatin1Char('C')) || !pattern.contains(QLatin1Char('V'))) return false;
    if (pattern.count(QLatin1Char('X')) != 1 || decimals < 0 || decimals > 4) return false;
    for (const QChar c : pattern)
        if (!c.isDigit() && c != QLatin1Char('F') && c != QLatin1Char('C') && c != QLatin1Char('V') &&
            c != QLatin1Char('X'))
            return false;
    return true;
}

ScaleBarcodeLayout ScaleBarcodeLayout::Read(const QString& path) {
    ScaleBarcodeLayout l;
    // "none" (in any case) clears the pattern to turn scale codes off; a missing or empty entry
    // keeps the default pattern.
    const QString pattern = session::ReadSysConfigValue(path, QStringLiteral("ScaleLayout")).toUpper();
    if (pattern == QLatin1String("NONE"))
        l.pattern.clear();
    else if (!pattern.isEmpty())
        l.pattern = pattern;
    const QString value = session::ReadSysConfigValue(path, QStringLiteral("ScaleValue")).toLower();
    if (value == QLatin1String("weight")) {
        l.value = Value::Weight;
        // ScaleDecimals is read after this, so it can still override the 3.
        l.decimals = 3;  // grams, sold by the kilogram
    }
    bool ok = false;
    // A value that is not a number leaves the decimals as they were; one outside 0 to 4 makes
    // IsValid false.
    const int decimals = session::ReadSysConfigValue(path, QStringLiteral("ScaleDecimals")).toInt(&ok);
    if (ok) l.decimals = decimals;
    return l;
}

bool CheckDigitHolds(const QString& digits) {
    if (digits.size() < 2) return false;
    int sum = 0;
    int weight = 3;
    // Walks from the digit left of the check digit towards the front, weighting 3, 1, 3, and so
    // on.
    for (qsizetype i = digits.size() - 2; i >= 0; --i) {
        sum += digits.at(i).digitValue() * weight;
        weight = weight == 3 ? 1 : 3;
    }
    // The outer % 10 turns a sum that is already a multiple of ten into 0 rather than 10. Example:
    // "123": 2×3 + 1×1 = 7, and (10 − 7) % 10 = 3, so the code holds.
    return (10 - sum % 10) % 10 == digits.back().digitValue();
}

ScaleCodeKind ReadScaleBarcode(const QString& code, const ScaleBarcodeLayout& layout, ScaleBarcode& read) {
    if (!layout.IsValid() || code.size() != layout.pattern.size()) return ScaleCodeKind::NotScale;
    QString goods, value;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const QChar p = layout.pattern.at(i);
        // Any non-digit makes the code NotScale, so an ordinary code goes on to normal lookup.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return ScaleCodeKind::NotScale;
        // Fixed digits must match; F, C and V accept any digit.
        if (p.isDigit() && p != c) return ScaleCodeKind::NotScale;
        if (p == QLatin1Char('C')) goods += c;
        if (p == QLatin1Char('V')) value += c;
    }
    // The check digit is tested only after the layout fits, so a misread scale code is reported
    // apart from other codes.
    if (!CheckDigitHolds(code)) return ScaleCodeKind::BadCheckDigit;
    read.goodsCode = goods;
    // Example: V digits "01250" with 2 decimals give 12.5; with 3 decimals they give 1.25.
    read.value = value.toLongLong() / std::pow(10.0, layout.decimals);
    return ScaleCodeKind::Scale;
}
