#include "platform/script/vbscript/VbLexer.h"

#include "platform/script/vbscript/VbDate.h"
#include "platform/script/vbscript/VbError.h"
#include "platform/text/Cp1251.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace vb {
namespace {

constexpr size_t kMaxIdentifier = 255;

bool isLetter(unsigned char c)
{
    return std::isalpha(c) || c >= 0xC0 || c == 0xA8 || c == 0xB8; // Latin and Cyrillic letters
}

bool isWordChar(unsigned char c) { return isLetter(c) || std::isdigit(c) || c == '_'; }

class Lexer {
public:
    explicit Lexer(std::string_view code) : src_(code) {}

    std::vector<Token> run()
    {
        while (pos_ < src_.size()) step();
        push(Tok::EndLine, "");
        push(Tok::End, "");
        return std::move(tokens_);
    }

private:
    [[noreturn]] void fail(std::int32_t number, size_t at)
    {
        VbError e;
        e.number = number;
        e.description = errorText(number);
        e.source = kCompileSource;
        e.compile = true;
        e.line = line_;
        e.column = int(at - lineStart_) + 1;
        throw e;
    }

    char peek(size_t ahead = 0) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }

    Token &push(Tok kind, std::string text, size_t start = std::string::npos)
    {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.line = line_;
        t.column = int((start == std::string::npos ? pos_ : start) - lineStart_) + 1;
        t.spaceBefore = space_;
        space_ = false;
        tokens_.push_back(std::move(t));
        return tokens_.back();
    }

    void newLine()
    {
        ++line_;
        lineStart_ = pos_;
    }

    void skipToLineEnd()
    {
        while (pos_ < src_.size() && src_[pos_] != '\n' && src_[pos_] != '\r') ++pos_;
    }

    void step()
    {
        const size_t start = pos_;
        const unsigned char c = static_cast<unsigned char>(src_[pos_]);
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == 0) {
            ++pos_;
            space_ = true;
            return;
        }
        if (c == '\r' || c == '\n') {
            push(Tok::EndLine, "");
            pos_ += (c == '\r' && peek(1) == '\n') ? 2 : 1;
            newLine();
            return;
        }
        if (c == '\'') {
            skipToLineEnd();
            return;
        }
        if (c == '_') {
            // A line continuation: "_" with nothing after it but blanks.
            size_t p = pos_ + 1;
            while (p < src_.size() && (src_[p] == ' ' || src_[p] == '\t')) ++p;
            if (p >= src_.size() || src_[p] == '\r' || src_[p] == '\n') {
                pos_ = p;
                if (pos_ < src_.size()) {
                    pos_ += (src_[pos_] == '\r' && peek(1) == '\n') ? 2 : 1;
                    newLine();
                }
                space_ = true;
                return;
            }
            fail(ErrInvalidCharacter, start);
        }
        if (isLetter(c)) return word(start);
        if (c == '[') return bracketWord(start);
        if (std::isdigit(c) || (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1))) && !afterOperand())) return number(start);
        if (c == '"') return string(start);
        if (c == '#') return dateLiteral(start);
        if (c == '&') {
            if (const size_t end = radixDigitsEnd(); end != std::string_view::npos) return radixNumber(start, end);
        }
        if (c == ':') {
            push(Tok::EndLine, ":");
            ++pos_;
            return;
        }
        if (c == '<' || c == '>' || c == '=') {
            // "=>", "=<" and "><" are other spellings of ">=", "<=" and "<>".
            const char second = peek(1);
            std::string op(1, char(c));
            if (c != '=' && second == '=') op += '=';
            else if (c == '=' && (second == '>' || second == '<')) op = {second, '='};
            else if ((c == '<' && second == '>') || (c == '>' && second == '<')) op = "<>";
            push(Tok::Op, op);
            pos_ += op.size();
            return;
        }
        if (std::string_view("+-*/\\^&(),.").find(char(c)) != std::string_view::npos) {
            push(Tok::Op, std::string(1, char(c)));
            ++pos_;
            return;
        }
        fail(ErrInvalidCharacter, start);
    }

    static int radixOf(char kind)
    {
        return (kind == 'H' || kind == 'h') ? 16 : (kind == 'O' || kind == 'o') ? 8 : 0;
    }

    static bool isDigitOf(int base, unsigned char c) { return base == 16 ? std::isxdigit(c) : (c >= '0' && c <= '7'); }

    // An operator or keyword that may follow a number without a blank: "&hFFor 1", "&h1And 3".
    static bool joinsNumber(std::string_view word)
    {
        static constexpr std::string_view kWords[] = {"and", "or", "xor", "eqv", "imp", "mod", "is",
                                                      "then", "to", "step", "else"};
        const std::string key = cp1251::toLower(word);
        return std::find(std::begin(kWords), std::end(kWords), key) != std::end(kWords);
    }

    // Where the digits of a radix literal at "&H" or "&O" end, or npos when "&" is the
    // operator before a name ("s &hi"). The digits run as far as they can, but a keyword may
    // follow them at once, also one that starts with a digit of the base ("&h1And 3").
    size_t radixDigitsEnd() const
    {
        const int base = radixOf(peek(1));
        if (!base) return std::string_view::npos;
        const size_t first = pos_ + 2;
        size_t digitsEnd = first;
        while (digitsEnd < src_.size() && isDigitOf(base, static_cast<unsigned char>(src_[digitsEnd]))) ++digitsEnd;
        for (size_t end = digitsEnd; end > first; --end) {
            size_t after = end;
            if (after < src_.size() && src_[after] == '&') ++after;
            size_t wordEnd = after;
            while (wordEnd < src_.size() && isWordChar(static_cast<unsigned char>(src_[wordEnd]))) ++wordEnd;
            if (wordEnd == after || joinsNumber(src_.substr(after, wordEnd - after))) return end;
        }
        return std::string_view::npos;
    }

    // True when the previous token ends an operand, so "." after it selects a member.
    bool afterOperand() const
    {
        if (tokens_.empty() || space_) return false;
        const Token &t = tokens_.back();
        return t.kind == Tok::Word || t.isOp(")");
    }

    void word(size_t start)
    {
        while (pos_ < src_.size() && isWordChar(static_cast<unsigned char>(src_[pos_]))) ++pos_;
        if (pos_ - start > kMaxIdentifier) fail(ErrIdentifierTooLong, start);
        std::string text(src_.substr(start, pos_ - start));
        std::string key = cp1251::toLower(text);
        if (key == "rem" && !(tokens_.size() && tokens_.back().isOp("."))) { // "o.Rem" is a member
            skipToLineEnd();
            return;
        }
        Token &t = push(Tok::Word, std::move(text), start);
        t.key = std::move(key);
    }

    void bracketWord(size_t start)
    {
        ++pos_;
        while (pos_ < src_.size() && src_[pos_] != ']' && src_[pos_] != '\n' && src_[pos_] != '\r') ++pos_;
        if (pos_ >= src_.size() || src_[pos_] != ']') fail(ErrExpectedIdentifier, start);
        if (pos_ - start - 1 > kMaxIdentifier) fail(ErrIdentifierTooLong, start);
        std::string text(src_.substr(start + 1, pos_ - start - 1));
        ++pos_;
        std::string key = cp1251::toLower(text);
        Token &t = push(Tok::Word, std::move(text), start);
        t.key = std::move(key);
    }

    void number(size_t start)
    {
        bool isReal = false;
        while (std::isdigit(static_cast<unsigned char>(peek()))) ++pos_;
        if (peek() == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
            isReal = true;
            ++pos_;
            while (std::isdigit(static_cast<unsigned char>(peek()))) ++pos_;
        } else if (peek() == '.' && !isWordChar(static_cast<unsigned char>(peek(1)))) {
            isReal = true; // "1." is a real
            ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            size_t p = pos_ + 1;
            if (p < src_.size() && (src_[p] == '+' || src_[p] == '-')) ++p;
            if (p < src_.size() && std::isdigit(static_cast<unsigned char>(src_[p]))) {
                isReal = true;
                pos_ = p;
                while (std::isdigit(static_cast<unsigned char>(peek()))) ++pos_;
            }
        }
        if (pos_ < src_.size() && isLetter(static_cast<unsigned char>(src_[pos_]))) fail(ErrExpectedEndOfStatement, pos_);
        const std::string text(src_.substr(start, pos_ - start));
        Token &t = push(Tok::Number, text, start);
        if (!isReal && text.size() <= 18) {
            t.value = Value::fromInt64(std::strtoll(text.c_str(), nullptr, 10));
            return;
        }
        const double d = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(d)) fail(ErrInvalidNumber, start);
        t.value = Value::dbl(d);
    }

    // At "&H" or "&O" with its digits up to `digitsEnd` (radixDigitsEnd).
    void radixNumber(size_t start, size_t digitsEnd)
    {
        const int base = radixOf(peek(1));
        std::uint64_t v = 0;
        for (pos_ += 2; pos_ < digitsEnd; ++pos_) {
            const unsigned char c = static_cast<unsigned char>(src_[pos_]);
            const int digit = std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10;
            v = v * std::uint64_t(base) + std::uint64_t(digit);
            if (v > 0xFFFFFFFFull) fail(ErrInvalidNumber, start);
        }
        // Up to four hex digits wrap to an Integer ("&HFFFF" is -1); with the "&" suffix the
        // 32-bit value is typed by its size ("&H10&" is an Integer, "&HFFFF&" a Long).
        const bool suffixed = peek() == '&';
        if (suffixed) ++pos_;
        Token &t = push(Tok::Number, std::string(src_.substr(start, pos_ - start)), start);
        if (suffixed) t.value = Value::fromInt64(std::int32_t(std::uint32_t(v)));
        else if (v <= 0xFFFF) t.value = Value::integer(std::int16_t(std::uint16_t(v)));
        else t.value = Value::lng(std::int32_t(std::uint32_t(v)));
    }

    void string(size_t start)
    {
        std::string text;
        ++pos_;
        for (;;) {
            if (pos_ >= src_.size() || src_[pos_] == '\n' || src_[pos_] == '\r') fail(ErrUnterminatedString, start);
            if (src_[pos_] == '"') {
                if (peek(1) == '"') {
                    text += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            text += src_[pos_++];
        }
        Token &t = push(Tok::String, "", start);
        t.value = Value::string(std::move(text));
    }

    void dateLiteral(size_t start)
    {
        ++pos_;
        const size_t from = pos_;
        while (pos_ < src_.size() && src_[pos_] != '#' && src_[pos_] != '\n' && src_[pos_] != '\r') ++pos_;
        if (pos_ >= src_.size() || src_[pos_] != '#') fail(ErrSyntax, start);
        const auto serial = parseDateText(std::string(src_.substr(from, pos_ - from)), true);
        ++pos_;
        if (!serial) fail(ErrSyntax, start);
        Token &t = push(Tok::Date, "", start);
        t.value = Value::date(*serial);
    }

    std::string_view src_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    int line_ = 1;
    bool space_ = false;
    std::vector<Token> tokens_;
};

} // namespace

std::vector<Token> tokenize(std::string_view code)
{
    return Lexer(code).run();
}

} // namespace vb
