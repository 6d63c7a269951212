// The VBScript lexer: words (keywords are recognised by the parser, case-insensitively),
// numbers (decimal, &H, &O), strings with "" escapes, #date# literals, operators and the
// statement ends (line ends and ':'). Comments (' and Rem) and " _" continuations vanish here.
#pragma once

#include "platform/script/vbscript/VbValue.h"

#include <string>
#include <string_view>
#include <vector>

namespace vb {

enum class Tok : std::uint8_t {
    Word,     // identifier or keyword: `text` as written, `key` lower case
    Number,   // `value` typed Integer, Long or Double
    String,   // `value` a String
    Date,     // `value` a Date
    Op,       // `text`: + - * / \ ^ & = <> < > <= >= ( ) , .
    EndLine,  // line end or ':' (`text` ":" for the colon)
    End,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;
    std::string key;
    Value value;
    int line = 1, column = 1;
    bool spaceBefore = false; // blank before it on the same line ("f (x)" versus "f(x)")
    bool is(const char *word) const { return kind == Tok::Word && key == word; }
    bool isOp(const char *op) const { return kind == Tok::Op && text == op; }
};

// Tokenises the whole text; throws a compilation VbError with line and column.
std::vector<Token> tokenize(std::string_view code);

} // namespace vb
