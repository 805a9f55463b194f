// The dialect's value rules behind the SQL functions.
#include <gtest/gtest.h>

#include "jetsql/JetValues.h"

namespace jetsql::values {
namespace {

// Halves are expected to round away from zero here: 2.5 with "0" gives "3" and -2.5 gives "-3",
// unlike roundHalfEven. A ';' splits the positive, negative and zero sections.
TEST(Values, FormatNumberPatterns) {
    struct Case {
        double v;
        const char* pattern;
        const char* text;
    } cases[] = {
        {3.14159, "0.00", "3.14"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {1.005, "0.00", "1.01"},
        {0.5, "#.##", ".5"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {1234.5, "#,0.###", "1,234.5"},
        {0, "#,0.00", "0.00"},
        {-0.001, "0.00", "0.00"},
        {0.256, "0.0%", "25.6%"},
        {-3, "0.00;(0.00)", "(3.00)"},
        {0, "0;-0;\"zero\"", "zero"},
        {7, "Fixed", "7.00"},
        {1234.5, "Standard", "1,234.50"},
        {12, "\"No.\"000", "No.012"},
        {3.5, "General Number", "3.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatNumber(c.v, c.pattern), c.text);
    }
}

TEST(Values, FormatDatePatterns) {
    EXPECT_EQ(formatDate("2008-05-03", "yyyy-mm-dd"), "2008-05-03");
    EXPECT_EQ(formatDate("2008-05-03", "yyyymm"), "200805");
    EXPECT_EQ(formatDate("2008-05-03", "m/d/yy"), "5/3/08");
    EXPECT_EQ(formatDate("2008-05-03 14:07:09", "hh:mm:ss"), "14:07:09");
    EXPECT_EQ(formatDate("2008-05-03 14:07:09", "Short Date"), "2008-05-03");
    // Text that cannot be read as a date yields std::nullopt, not an empty string.
    EXPECT_EQ(formatDate("abc", "yyyy"), std::nullopt);
}

TEST(Values, ValReadsTheLeadingNumber) {
    // Spaces inside the leading number are skipped, so "  1 2 3 abc" reads as 123; the first
    // letter ends the number.
    EXPECT_EQ(val("  1 2 3 abc"), 123);
    EXPECT_EQ(val("-1.5e2"), -150);
    // An &H prefix reads hexadecimal digits: 1F is 31.
    EXPECT_EQ(val("&H1F"), 31);
    EXPECT_EQ(val("abc"), 0);
    EXPECT_EQ(val(""), 0);
    // A second decimal point ends the number, which gives 3.14.
    EXPECT_EQ(val("3.14.15"), 3.14);
}

TEST(Values, RoundIsHalfToEven) {
    EXPECT_EQ(roundHalfEven(2.5, 0), 2);
    EXPECT_EQ(roundHalfEven(3.5, 0), 4);
    EXPECT_EQ(roundHalfEven(-2.5, 0), -2);
    // EXPECT_DOUBLE_EQ allows a few ulps, since 2.34 and 2.35 have no exact binary form.
    EXPECT_DOUBLE_EQ(roundHalfEven(2.345, 2), 2.34);
    EXPECT_DOUBLE_EQ(roundHalfEven(2.3451, 2), 2.35);
}

TEST(Values, LikeMatchesTheDialectsWildcards) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"Apple", "a*", true},  {"Apple", "A?PLE", true}, {"Apple", "a%e", true}, {"Apple", "a_", false},
        {"a1", "a#", true},     {"ab", "a#", false},      {"b", "[a-c]", true},   {"d", "[a-c]", false},
        {"d", "[!a-c]", true},  {"中文", "中*", true},    {"中文", "??", true},   {"", "*", true},
        {"a*b", "a[*]b", true}, {"axb", "a[*]b", false},  {"[", "[", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " like " + c.pattern);
        EXPECT_EQ(likeMatch(c.text, c.pattern), c.match);
    }
}

}  // namespace
}  // namespace jetsql::values
