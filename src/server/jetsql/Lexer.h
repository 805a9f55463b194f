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
    String,      // 'text' or "text", value unescaped
    Date,        // #...#, value is the text between the signs
    Symbol,      // ( ) , . * + - / \ & = <> < > <= >= ;
    End,
};

struct Token {
    TokenType type = TokenType::End;
    std::size_t pos = 0;
    std::string text;   // value (names, literals) or the symbol
    std::string upper;  // Identifier: upper-case text

    bool is(std::string_view symbolOrKeyword) const;
};

// Throws TranslateError on an unterminated literal or a character the
// dialect does not know.
std::vector<Token> tokenize(std::string_view sql);

}  // namespace jetsql
