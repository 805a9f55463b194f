#pragma once
// Number and date formatting with the pattern language of the screens:
// "#,0.###" (quantities, prices), "#,0.00" (amounts), "0.00", "0%" ...
// '0' a digit always shown, '#' a digit shown when significant, ',' thousands
// separators, '.' the decimal point; other characters are copied; up to three
// sections separated by ';' for positive, negative and zero values.

#include <QString>

class QDate;
class QDateTime;

namespace platform {

QString formatNumber(const QString& pattern, double value);
// The default text of a float: up to 15 significant digits, no exponent for
// ordinary magnitudes, no trailing zeros ("12.5", "3", "-0.25").
QString floatText(double value);
// The program's date and date-time texts ("yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss").
QString dateText(const QDate& date);
QString dateTimeText(const QDateTime& dateTime);

}  // namespace platform
