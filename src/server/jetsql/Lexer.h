#pragma once
// Splits a Jet statement into tokens.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace jetsql {

enum class TokenType {
    Identifier,  // plain word; upper holds it upper-cased for keyword tests
    Quoted,      // [bracketed name]
    Number,
    String,  // 'text' or "text", value unescaped
    Date,    // #...#, value is the text between the signs
    Symbol,  // ( ) , . * + - / \ & = <> < > <= >= ; ?
    End,
};

std::string_view keywordAt(int word);

struct Token {
    TokenType type = TokenType::End;
    std::size_t pos = 0;
    std::string text;   // value (names, literals) or the symbol
    std::string upper;  // Identifier: upper-case text
    int word = -1;      // Identifier: index in keywords(), -1 for other names

    bool is(std::string_view symbolOrKeyword) const {
        const std::string_view mine = type == TokenType::Symbol                      ? std::string_view(text)
                                      : (type == TokenType::Identifier && word >= 0) ? keywordAt(word)
                                                                                     : std::string_view();
        return mine.size() == symbolOrKeyword.size() && !mine.empty() && mine[0] == symbolOrKeyword[0] &&
               mine == symbolOrKeyword;
    }
    // A word the grammar reserves: it cannot name a table, column or alias.
    bool reserved() const;
};

// The words the parser tests for; the first reservedCount() are reserved.
const std::vector<std::string_view>& keywords();
std::size_t reservedCount();

// Throws TranslateError on an unterminated literal or a character the
// dialect does not know.
std::vector<Token> tokenize(std::string_view sql);

}  // namespace jetsql
