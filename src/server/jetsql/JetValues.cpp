/*
 * Converts and formats values the way the dialect shows them: numbers to and from text, Val's
 * lenient reading, half-to-even rounding, Format patterns for numbers and dates, date texts to day
 * serials and back, and Like matching with wildcards and character sets. Each function is pure and
 * takes and returns plain values, so the SQL functions that translated statements call can use
 * them directly. A date serial is a day count where 1970-01-01 is 25569, with the fraction as the
 * time of day; dateSerial and dateText convert between it and "yyyy-mm-dd[ hh:mm:ss]" text.
 * roundHalfEven and applySection both scale through decimalScaled, so both round the number as its
 * 15-digit decimal form.
 */
#include "JetValues.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace jetsql::values {

std::string numberText(double v) {
    // Any zero, -0 included, is written as "0", so no "-0" appears.
    if (v == 0) return "0";
    char buf[40];
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written "0.3".
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s(buf);
    const auto e = s.find('e');
    if (e != std::string::npos) {
        // 1e+20 -> 1E+20, as the dialect writes large numbers.
        s[e] = 'E';
    }
    return s;
}

// Leading and trailing whitespace is trimmed and blank text gives none; only digits, '.', signs
// and e/E may appear, so "1,000", "inf" or "&H10" give none.
std::optional<double> parseNumber(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b == e) return std::nullopt;
    std::string s(text.substr(b, e - b));
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod must use every character, so "1-2" gives none; an overflow such as "1e999" gives none
    // as well.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

double val(std::string_view text) {
    std::string s;
    // All whitespace is dropped, even between digits: "1 2 3" reads as 123.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    // &H and &O prefixes read hex and octal digits until the first one outside the base: "&H1F"
    // gives 31, "&O17" gives 15.
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        long long v = 0;
        // i < 18 reads at most 16 digits after the prefix.
        for (std::size_t i = 2; i < s.size() && i < 18; ++i) {
            const int d = std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0'
                          : (base == 16 && std::isxdigit(static_cast<unsigned char>(s[i])))
                              ? std::tolower(static_cast<unsigned char>(s[i])) - 'a' + 10
                              : -1;
            if (d < 0 || d >= base) break;
            v = v * base + d;
        }
        return double(v);
    }
    // An optional sign, digits and an optional fraction are read up to the first other character:
    // "12abc" gives 12; "abc" or "." has no digits and gives 0.
    std::size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) num += s[i++];
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) num += s[i++], digits = true;
    if (i < s.size() && s[i] == '.') {
        num += s[i++];
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) num += s[i++], digits = true;
    }
    if (!digits) return 0;
    // An exponent (e or d in either case) counts only with a digit after its optional sign, and is
    // cut to five characters: "1.5D2" gives 150, "2e+" gives 2.
    if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::size_t j = i + 1;
        std::string ex = "e";
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) ex += s[j++];
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])) && ex.size() < 6) ex += s[j++];
            num += ex;
        }
    }
    const double v = std::strtod(num.c_str(), nullptr);
    // An exponent that overflows, such as "1e999", gives 0 rather than infinity.
    return std::isfinite(v) ? v : 0;
}

namespace {

// Exact for the counts used here, since both callers limit decimals to 15.
double pow10(int n) {
    double p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// The scaled value as its 15-digit decimal form: 1.005 * 100 is 100.5, not
// 100.49999999999999, so that rounding works on the number as written.
double decimalScaled(double v, int decimals) {
    char buf[40];
    // Printing at 15 significant digits and reading back drops the binary error of the
    // multiplication.
    std::snprintf(buf, sizeof buf, "%.15g", v * pow10(decimals));
    return std::strtod(buf, nullptr);
}

}  // namespace

double roundHalfEven(double v, int decimals) {
    if (!std::isfinite(v)) return v;
    // Decimals are clamped to 0..15; infinities and NaN were returned unchanged above.
    decimals = std::max(0, std::min(decimals, 15));
    const double s = decimalScaled(v, decimals);
    const double fl = std::floor(s);
    const double diff = s - fl;
    double r;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2 (fmod of -3 is -1);
    // 1.005 at 2 decimals scales to 100.5 and returns 1.
    if (diff > 0.5)
        r = fl + 1;
    else if (diff < 0.5)
        r = fl;
    else
        r = std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
    return r / pow10(decimals);
}

namespace {

// For "#,##0.0#": minInt 1 (integer '0's), maxDec 2 (fraction placeholders), minDec 1 (position of
// the last fraction '0'), thousands set.
struct NumberSection {
    std::string prefix, suffix;
    int minInt = 0;
    int minDec = 0, maxDec = 0;
    bool thousands = false;
    bool percent = false;
    bool hasDigits = false;
};

// Splits at ';' outside quotes.
std::vector<std::string> sections(std::string_view p) {
    // Starts with one section, so an empty pattern still yields one empty section; a backslash
    // keeps its escaped character, which parseSection later reads as literal.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '"') quoted = !quoted;
        if (c == '\\' && i + 1 < p.size()) {
            out.back() += c;
            out.back() += p[++i];
            continue;
        }
        if (c == ';' && !quoted)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Text before the first placeholder is the prefix and text after the digits the suffix; quoted
// text and escaped characters are literal. "$#,##0.00" gives prefix "$".
NumberSection parseSection(const std::string& s) {
    NumberSection sec;
    bool inDigits = false, afterDigits = false, inFraction = false;
    std::string* lit = &sec.prefix;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            const auto close = s.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? s.size() : close;
            *lit += s.substr(i + 1, end - i - 1);
            i = end;
            continue;
        }
        if (c == '\\' && i + 1 < s.size()) {
            *lit += s[++i];
            continue;
        }
        const bool placeholder = c == '0' || c == '#';
        // Once a non-placeholder has followed the digits, later '0' or '#' are plain suffix text.
        if (placeholder && !afterDigits) {
            inDigits = true;
            sec.hasDigits = true;
            if (inFraction) {
                ++sec.maxDec;
                if (c == '0') sec.minDec = sec.maxDec;
            } else if (c == '0') {
                ++sec.minInt;
            }
            continue;
        }
        if (c == '.' && !afterDigits && !inFraction) {
            inFraction = true;
            inDigits = true;
            sec.hasDigits = true;
            continue;
        }
        // A comma counts as grouping only inside the integer digits; before them or after them it
        // is literal text.
        if (c == ',' && inDigits && !inFraction && !afterDigits) {
            sec.thousands = true;
            continue;
        }
        if (inDigits) {
            afterDigits = true;
            lit = &sec.suffix;
        }
        // '%' also stays in the text, so "0%" prints the percent sign after the scaled number.
        if (c == '%') sec.percent = true;
        *lit += c;
    }
    return sec;
}

std::string groupThousands(const std::string& digits) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes before each group of three counted from the right: "1234567" gives
        // "1,234,567".
        if (i && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string applySection(double v, const NumberSection& sec, bool withSign) {
    // A section without placeholders prints only its literal text, so a zero section "None" prints
    // "None".
    if (!sec.hasDigits) return sec.prefix + sec.suffix;
    double a = std::fabs(v);
    if (sec.percent) a *= 100;
    const int dec = std::min(sec.maxDec, 15);
    double scaled = decimalScaled(a, dec);
    // Unlike roundHalfEven this rounds halves up in magnitude: 2.5 with "0" gives "3".
    scaled = std::floor(scaled + 0.5);  // Format rounds half away from zero
    std::string intDigits, fracDigits;
    // Below 9e18 the scaled value fits an unsigned long long and splits exactly: 1234.5 with
    // "#,##0.00" scales to 123450, giving "1234" and "50", then "1,234.50".
    if (scaled < 9e18) {
        const auto r = static_cast<unsigned long long>(scaled);
        unsigned long long p = 1;
        for (int i = 0; i < dec; ++i) p *= 10;
        intDigits = std::to_string(r / p);
        fracDigits = std::to_string(r % p);
        // The fraction is padded to dec digits: remainder 5 with two decimals becomes "05".
        if (int(fracDigits.size()) < dec) fracDigits.insert(0, std::size_t(dec) - fracDigits.size(), '0');
        if (dec == 0) fracDigits.clear();
    } else {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", dec, a);
        std::string s(buf);
        const auto dot = s.find('.');
        intDigits = s.substr(0, dot);
        if (dot != std::string::npos) fracDigits = s.substr(dot + 1);
    }
    // Optional '#' places drop trailing zeros down to minDec: 1.5 with "0.##" gives "1.5".
    while (int(fracDigits.size()) > sec.minDec && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();
    // A zero integer part is dropped and minInt puts back only the required zeros: 0.5 gives ".50"
    // with "#.00" but "0.50" with "0.00".
    if (intDigits == "0") intDigits.clear();
    if (int(intDigits.size()) < sec.minInt) intDigits.insert(0, std::size_t(sec.minInt) - intDigits.size(), '0');
    if (sec.thousands) intDigits = groupThousands(intDigits);
    std::string body = intDigits;
    if (!fracDigits.empty()) body += "." + fracDigits;
    // A body with no non-zero digit gets no minus sign: -0.001 with "0.00" gives "0.00".
    const bool zero = body.find_first_of("123456789") == std::string::npos;
    std::string out;
    if (withSign && v < 0 && !zero) out += '-';
    return out + sec.prefix + body + sec.suffix;
}

}  // namespace

std::string formatNumber(double v, std::string_view pattern) {
    std::string p(pattern);
    std::string lower;
    for (char c : p) lower += char(std::tolower(static_cast<unsigned char>(c)));
    // Named formats match without regard to case; Currency maps to the same pattern as Standard,
    // with no symbol.
    if (lower.empty() || lower == "general number") return numberText(v);
    if (lower == "fixed")
        p = "0.00";
    else if (lower == "standard" || lower == "currency")
        p = "#,##0.00";
    else if (lower == "percent")
        p = "0.00%";
    else if (lower == "yes/no")
        return v != 0 ? "Yes" : "No";
    else if (lower == "true/false")
        return v != 0 ? "True" : "False";
    else if (lower == "on/off")
        return v != 0 ? "On" : "Off";
    const auto secs = sections(p);
    // A third section is used for zero and a second for negatives, written without a sign so the
    // section supplies its own: -5 with "0;(0)" gives "(5)". An empty section falls back to the
    // first, which adds the minus.
    if (v == 0 && secs.size() >= 3 && !secs[2].empty()) return applySection(v, parseSection(secs[2]), false);
    if (v < 0 && secs.size() >= 2 && !secs[1].empty()) return applySection(v, parseSection(secs[1]), false);
    return applySection(v, parseSection(secs[0]), true);
}

std::optional<std::string> formatDate(std::string_view t, std::string_view pattern) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    const std::string text(t);
    int used = 0;
    // The text must start with exactly ten characters of year-month-day, and anything longer must
    // go on with at least hours and minutes; otherwise the caller formats it as a number.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return std::nullopt;
    if (text.size() > 10 && std::sscanf(text.c_str() + 10, " %2d:%2d:%2d", &h, &mi, &s) < 2) return std::nullopt;
    std::string p(pattern);
    std::string lower;
    for (char c : p) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "short date" || lower == "long date" || lower == "medium date")
        p = "yyyy-mm-dd";
    else if (lower == "short time")
        p = "hh:nn";
    else if (lower == "long time" || lower == "medium time")
        p = "hh:nn:ss";
    else if (lower == "general date")
        p = text.size() > 10 ? "yyyy-mm-dd hh:nn:ss" : "yyyy-mm-dd";
    std::string out;
    bool afterHour = false;
    char buf[16];
    // Each run of one letter, in either case, is one field: "yyyy" writes the full year, "yy" two
    // digits; a run of two or more pads to two digits.
    for (std::size_t i = 0; i < p.size();) {
        const char c = char(std::tolower(static_cast<unsigned char>(p[i])));
        std::size_t run = 1;
        while (i + run < p.size() && std::tolower(static_cast<unsigned char>(p[i + run])) == c) ++run;
        auto num = [&](int value, bool twoDigits) {
            std::snprintf(buf, sizeof buf, twoDigits ? "%02d" : "%d", value);
            out += buf;
        };
        if (c == 'y') {
            if (run >= 3)
                num(y, false);
            else {
                std::snprintf(buf, sizeof buf, "%02d", y % 100);
                out += buf;
            }
        } else if (c == 'm') {
            // An 'm' run after an hour field means minutes, otherwise month, so "hh:mm" shows
            // minutes and "yyyy-mm" the month.
            if (afterHour)
                num(mi, run >= 2);
            else
                num(mo, run >= 2);
            afterHour = false;
        } else if (c == 'd') {
            num(d, run >= 2);
        } else if (c == 'h') {
            num(h, run >= 2);
            afterHour = true;
        } else if (c == 'n') {
            num(mi, run >= 2);
        } else if (c == 's') {
            num(s, run >= 2);
        } else if (c == '"') {
            const auto close = p.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? p.size() : close;
            out += p.substr(i + 1, end - i - 1);
            // Skips the closing quote and continues so the run length is not added again.
            i = end + 1;
            continue;
        } else {
            out.append(p, i, run);
            // Colons and spaces keep an hour's effect on a following 'm'; any other literal ends
            // it, so in "hh-mm" the mm is the month.
            if (c != ':' && c != ' ') afterHour = afterHour && c == ':';
        }
        i += run;
    }
    return out;
}

namespace {

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as months of the previous year, so each shifted year starts in
    // March and a leap day falls at its end.
    y -= m <= 2;
    // Rounds the 400-year era down for negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 -
    // 719468 gives 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    // Rounds the era down for day counts before the origin.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

constexpr long long kEpochOffset = 25569;  // 1970-01-01 as a day number

}  // namespace

std::optional<double> dateSerial(std::string_view t) {
    const std::string text(t);
    int y, mo, d, h = 0, mi = 0, s = 0, used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return std::nullopt;
    // After the date only a full " hh:mm:ss" is accepted, with nothing after it.
    if (text.size() > 10) {
        int usedT = 0;
        if (std::sscanf(text.c_str() + 10, " %2d:%2d:%2d%n", &h, &mi, &s, &usedT) != 3 ||
            10 + std::size_t(usedT) != text.size())
            return std::nullopt;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    // Days here run from 1970-01-01, so kEpochOffset turns them into the serial; the time adds a
    // fraction: "1970-01-01 06:00:00" gives 25569.25.
    const double days = double(daysFromCivil(y, unsigned(mo), unsigned(d)) + kEpochOffset);
    return days + (h * 3600 + mi * 60 + s) / 86400.0;
}

std::string dateText(double serial) {
    // Non-finite serials and those beyond 3e6 days are written as plain numbers.
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6) return numberText(serial);
    long long day = static_cast<long long>(std::floor(serial));
    // The fraction becomes whole seconds; a round-up to a full day moves into the next day.
    long long secs = std::llround((serial - double(day)) * 86400.0);
    if (secs >= 86400) ++day, secs -= 86400;
    int y, m, d;
    civilFromDays(day - kEpochOffset, y, m, d);
    char buf[40];
    // Whole days print as a date alone, others with the time: 25569.75 gives "1970-01-01
    // 18:00:00".
    if (secs == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, int(secs / 3600), int(secs / 60 % 60),
                      int(secs % 60));
    return buf;
}

namespace {

std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the length; a byte that is no valid lead, or a sequence cut short by
        // the end, is taken as one code point of that byte's value. Continuation bytes are not
        // checked.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + std::size_t(len) > s.size()) len = 1;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += std::size_t(len);
    }
    return out;
}

// Folds only ASCII letters, so other letters compare by case.
char32_t fold(char32_t c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

struct PatternItem {
    enum Kind { Any, One, Digit, Literal, Set } kind = Literal;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool matches(char32_t c) const {
        switch (kind) {
        case One: return true;
        case Digit: return c >= '0' && c <= '9';
        case Literal: return fold(c) == fold(ch);
        case Set: {
            bool in = false;
            for (auto [a, b] : ranges)
                if ((fold(c) >= fold(a) && fold(c) <= fold(b)) || (c >= a && c <= b)) in = true;
            return in != negated;
        }
        case Any: return true;
        }
        return false;
    }
};

}  // namespace

// Both * ? and % _ wildcards are read, # is one digit, and [..] is a set with ! for negation and
// a-b ranges. The whole text must match the whole pattern.
bool likeMatch(std::string_view text, std::string_view pattern) {
    const auto t = decode(text);
    const auto p = decode(pattern);
    std::vector<PatternItem> items;
    for (std::size_t i = 0; i < p.size(); ++i) {
        PatternItem it;
        const char32_t c = p[i];
        if (c == '*' || c == '%')
            it.kind = PatternItem::Any;
        else if (c == '?' || c == '_')
            it.kind = PatternItem::One;
        else if (c == '#')
            it.kind = PatternItem::Digit;
        else if (c == '[') {
            std::size_t j = i + 1;
            it.kind = PatternItem::Set;
            if (j < p.size() && p[j] == '!') it.negated = true, ++j;
            const std::size_t start = j;
            // A ']' right after '[' or "[!" is a member, so "[]]" matches ']'.
            while (j < p.size() && (p[j] != ']' || j == start)) {
                char32_t a = p[j], b = p[j];
                // A '-' makes a range only when a character other than ']' follows it: "[a-]"
                // holds 'a' and '-'.
                if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') {
                    b = p[j + 2];
                    j += 2;
                }
                it.ranges.emplace_back(a, b);
                ++j;
            }
            // Without a closing bracket the '[' is literal and i is unchanged, so the characters
            // after it become ordinary items.
            if (j >= p.size()) {  // no closing bracket: a literal '['
                it = PatternItem{};
                it.ch = '[';
            } else {
                i = j;
            }
        } else {
            it.ch = c;
        }
        items.push_back(std::move(it));
    }
    // dp[j]: the first i characters match the first j items.
    std::vector<char> dp(items.size() + 1, 0), nextRow(items.size() + 1, 0);
    dp[0] = 1;
    // Leading Any items match empty text: "" Like "*" is true.
    for (std::size_t j = 1; j <= items.size(); ++j) dp[j] = dp[j - 1] && items[j - 1].kind == PatternItem::Any;
    for (char32_t c : t) {
        // Items cannot match once a character has been used and no item has consumed it.
        nextRow[0] = 0;
        for (std::size_t j = 1; j <= items.size(); ++j) {
            const PatternItem& it = items[j - 1];
            // Any either takes this character and stays on the same item, or matches nothing and
            // lets the item before it take the character.
            if (it.kind == PatternItem::Any)
                nextRow[j] = dp[j] || nextRow[j - 1];
            else
                nextRow[j] = dp[j - 1] && it.matches(c);
        }
        dp.swap(nextRow);
    }
    // "abc" Like "a*" is true; "abc" Like "a?" is false, because the row after the last character
    // misses the last item.
    return dp[items.size()] != 0;
}

}  // namespace jetsql::values
