#pragma once
// Value conversions with the dialect's rules, shared by the SQL functions.

#include <optional>
#include <string>
#include <string_view>

namespace jetsql::values {

// A number as the dialect writes it as text: 3.5, 7, 0.1 (15 significant digits).
std::string numberText(double v);

// The whole text as a number (surrounding blanks allowed), or nothing.
std::optional<double> parseNumber(std::string_view text);

// Val(): the leading number of a text; blanks anywhere are skipped; 0 when none.
double val(std::string_view text);

// Round half to even at the given number of decimals (the dialect's Round).
double roundHalfEven(double v, int decimals);

// Format(value, pattern) for numbers: number patterns (0 # . , % ; sections,
// quoted literals) and the named formats Fixed, Standard, Percent,
// General Number, Currency.
std::string formatNumber(double v, std::string_view pattern);

// Format(value, pattern) for dates held as text yyyy-mm-dd[ hh:mm:ss];
// nothing when the text is not such a date.
std::optional<std::string> formatDate(std::string_view dateText, std::string_view pattern);

// A date held as text yyyy-mm-dd[ hh:mm:ss] as a day number (days since
// 1899-12-30, the time as the fraction), or nothing when it is no such text.
std::optional<double> dateSerial(std::string_view text);
// The text of a day number: yyyy-mm-dd, with " hh:mm:ss" when it has a time.
std::string dateText(double serial);

// Like with the dialect's wildcards: * and % any run, ? and _ one character,
// # one digit, [list], [!list], ranges; letters compared without regard to case.
bool likeMatch(std::string_view text, std::string_view pattern);

}  // namespace jetsql::values
