/*
 * Turns a statement text into a vector of tokens that always ends with one End token placed at the
 * text's length. The loop skips blanks and picks the token kind from the first character:
 * identifiers, numbers, quoted text, [names], #dates# or one of a fixed set of signs. An
 * identifier also keeps an upper-cased copy and its index in kWords, which decides whether it is a
 * keyword and whether it is reserved. Any error throws TranslateError carrying the character
 * position.
 */
#include "Lexer.h"

#include "Translator.h"
#include "TreeLimits.h"

#include <algorithm>
#include <iterator>

namespace jetsql {

namespace {

// Bytes from 0x80 upward count as name characters, so a UTF-8 encoded letter stays inside one
// identifier instead of being refused as an unknown sign.
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isIdentStart(unsigned char c) { return isAlpha(c) || c == '_' || c >= 0x80; }
bool isIdentChar(unsigned char c) { return isAlpha(c) || isDigit(c) || c == '_' || c >= 0x80; }

// Order matters: Token::word is an index into this array and every entry before kReservedCount is
// reserved, so a new reserved word must go before "EQV" and the count below must grow with it.
constexpr std::string_view kWords[] = {
    // reserved
    "SELECT", "FROM", "WHERE", "GROUP", "BY", "HAVING", "ORDER", "UNION", "ALL", "DISTINCT", "DISTINCTROW", "TOP",
    "PERCENT", "AS", "ON", "INNER", "LEFT", "RIGHT", "OUTER", "JOIN", "AND", "OR", "NOT", "LIKE", "BETWEEN", "IS",
    "NULL", "IN", "EXISTS", "INSERT", "INTO", "VALUES", "UPDATE", "SET", "DELETE", "CREATE", "TABLE", "DROP", "ASC",
    "DESC", "MOD", "TRUE", "FALSE", "XOR",
    // not reserved
    "EQV", "IMP", "PRIMARY", "KEY"};
constexpr std::size_t kReservedCount = 44;

// Returns the index of an upper-cased word in kWords, or -1; the length test skips anything
// outside the 2 to 11 letters of the shortest and longest entries, and the size and first-letter
// tests avoid most full comparisons.
int wordIndex(const std::string& upper) {
    if (upper.size() < 2 || upper.size() > 11) return -1;
    for (std::size_t i = 0; i < std::size(kWords); ++i)
        if (kWords[i].size() == upper.size() && kWords[i][0] == upper[0] && kWords[i] == upper) return int(i);
    return -1;
}

std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

// Quotes at most 12 characters from pos, stopping at a line break, so an error message shows the
// offending text without dragging in the rest of the statement.
std::string describe(std::string_view sql, std::size_t pos) {
    std::size_t n = 0;
    while (pos + n < sql.size() && n < 12 && sql[pos + n] != '\n') ++n;
    return std::string(sql.substr(pos, n));
}

}  // namespace

// Built once on first use, in the same order as kWords, so a Token::word value indexes it
// directly.
const std::vector<std::string_view>& keywords() {
    static const std::vector<std::string_view> v(std::begin(kWords), std::end(kWords));
    return v;
}
std::size_t reservedCount() { return kReservedCount; }

// No bounds check: callers pass only an index that wordIndex returned, which is 0 or more, as
// Token::is makes sure.
std::string_view keywordAt(int word) { return kWords[word]; }

bool Token::reserved() const {
    return type == TokenType::Identifier && word >= 0 && std::size_t(word) < kReservedCount;
}

std::vector<Token> tokenize(std::string_view sql) {
    // A NUL is refused before any token is built, so no token text can contain one.
    if (const auto nul = sql.find('\0'); nul != std::string_view::npos)
        throw TranslateError("NUL character at position " + std::to_string(nul), nul);
    std::vector<Token> out;
    // The reservation is only an estimate capped at kMaxTokens plus room for the End token; the
    // vector still grows if a statement has more tokens.
    out.reserve(std::min(sql.size() / 2, limits::kMaxTokens) + 2);
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        // The limit is checked only when another token is about to start, so trailing blanks never
        // trip it, and the End token pushed afterwards can make the vector one longer than
        // kMaxTokens.
        if (out.size() >= limits::kMaxTokens)
            throw TranslateError("the statement is too long (more than " + std::to_string(limits::kMaxTokens) +
                                     " words and signs) at position " + std::to_string(i),
                                 i);
        Token t;
        t.pos = i;
        if (isIdentStart(c)) {
            std::size_t j = i;
            while (j < n && isIdentChar(static_cast<unsigned char>(sql[j]))) ++j;
            t.type = TokenType::Identifier;
            t.text.assign(sql.substr(i, j - i));
            t.upper = upperAscii(t.text);
            t.word = wordIndex(t.upper);
            i = j;
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(static_cast<unsigned char>(sql[i + 1])))) {
            // A number starts with a digit or with a dot and a digit (.5); it takes digits, one
            // optional dot with more digits, and an exponent only when a digit follows e and its
            // optional sign, so 1e5 is one token, in 1e the e starts an identifier, and 1.2.3
            // splits into 1.2 and .3.
            std::size_t j = i;
            while (j < n && isDigit(static_cast<unsigned char>(sql[j]))) ++j;
            if (j < n && sql[j] == '.') {
                ++j;
                while (j < n && isDigit(static_cast<unsigned char>(sql[j]))) ++j;
            }
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-')) ++k;
                if (k < n && isDigit(static_cast<unsigned char>(sql[k]))) {
                    while (k < n && isDigit(static_cast<unsigned char>(sql[k]))) ++k;
                    j = k;
                }
            }
            t.type = TokenType::Number;
            t.text.assign(sql.substr(i, j - i));
            i = j;
        } else if (c == '\'' || c == '"') {
            // Both quote signs delimit text; inside, only the opening sign doubled stands for
            // itself ('it''s' gives it's), while the other sign is kept unchanged.
            const char q = char(c);
            std::size_t j = i + 1;
            std::string value;
            for (;;) {
                const std::size_t k = sql.find(q, j);
                if (k == std::string_view::npos)
                    throw TranslateError("unterminated text literal at position " + std::to_string(i), i);
                value.append(sql.substr(j, k - j));
                if (k + 1 < n && sql[k + 1] == q) {  // a doubled quote stands for one
                    value += q;
                    j = k + 2;
                    continue;
                }
                j = k + 1;
                break;
            }
            t.type = TokenType::String;
            t.text = std::move(value);
            i = j;
        } else if (c == '[') {
            // A [name] has no escape: the first ] ends it, so a name cannot contain ], and an
            // empty [] is refused here.
            const std::size_t close = sql.find(']', i + 1);
            if (close == std::string_view::npos)
                throw TranslateError("unterminated [name] at position " + std::to_string(i), i);
            t.type = TokenType::Quoted;
            t.text.assign(sql.substr(i + 1, close - i - 1));
            if (t.text.empty()) throw TranslateError("empty [] name at position " + std::to_string(i), i);
            i = close + 1;
        } else if (c == '#') {
            // The text between the # signs is kept raw, even when empty; the parser checks and
            // normalises it as a date.
            const std::size_t close = sql.find('#', i + 1);
            if (close == std::string_view::npos)
                throw TranslateError("unterminated #date# at position " + std::to_string(i), i);
            t.type = TokenType::Date;
            t.text.assign(sql.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            t.type = TokenType::Symbol;
            // Only <=, >= and <> are two-sign symbols; >< becomes two tokens.
            if ((c == '<' || c == '>') && i + 1 < n && (sql[i + 1] == '=' || (c == '<' && sql[i + 1] == '>'))) {
                t.text.assign(sql.substr(i, 2));
                i += 2;
            } else if (std::string_view("(),.*+-/\\&=<>;?").find(char(c)) != std::string_view::npos) {
                t.text.assign(1, char(c));
                ++i;
            } else {
                throw TranslateError("unexpected character '" + describe(sql, i) + "' at position " + std::to_string(i),
                                     i);
            }
        }
        out.push_back(std::move(t));
    }
    // The End token at position n is what the parser's lookahead clamps to, so it may be read any
    // number of times.
    Token end;
    end.pos = n;
    out.push_back(std::move(end));
    return out;
}

}  // namespace jetsql
