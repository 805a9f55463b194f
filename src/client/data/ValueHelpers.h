#pragma once
// Value and date helpers used by every window.

#include <QChar>
#include <QDate>
#include <QString>
#include <QVariant>

double VarToFloatDef(const QVariant& value);  // empty or null -> 0
qint64 VarToIntDef(const QVariant& value);    // empty or null -> 0; rounded
QString VarToNumStr(const QVariant& value);   // empty or null -> "0"
double MoneyStrToFloat(const QString& text);  // "1,234.50" -> 1234.5; "" -> 0
double RoundFloat(const QVariant& value, int decimals);
// Money to cents, halves away from zero (9.995 -> 10.00, -0.125 -> -0.13);
// what a product of binary fractions lands just beside (1.005) counts as
// the decimal it stands for.
double RoundCents(double amount);
bool IsZeroText(const QString& text);  // empty or 0
QDate FirstDayOfMonth(const QDate& date);
QDate LastDayOfMonth(const QDate& date);
QString DigitToChinese(const QString& digit);  // "1" -> "一" ... ; else "0"
// The audit state of a bill for `levels` audit levels: 0 "草稿", `levels` or
// more "已审核", in between the level reached ("一审", "二审" ... "十二审").
QString AuditStatusText(int uFlag, int levels);
// Key filter of numeric edits: Backspace, '-', '.' and digits pass; any other
// key becomes no key (a null QChar) and the system beeps.
void NumberKeyPress(QChar& key);
// Text the user typed, made literal inside a LIKE pattern: the pattern
// characters # * ? [ _ % each match themselves only (quotes are not doubled
// here; QuotedStr does that for the whole pattern).
QString LikeLiteral(const QString& text);
