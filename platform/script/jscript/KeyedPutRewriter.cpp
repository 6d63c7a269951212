#include "platform/script/jscript/KeyedPutRewriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <vector>

namespace jscript {
namespace {

enum class TokenKind { Identifier, Number, String, Template, Regex, Punct };

struct Token {
    TokenKind kind;
    size_t begin;
    size_t end;
};

bool isIdentifierStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}

bool isIdentifierPart(unsigned char c)
{
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Longest first, so a prefix never wins over the whole operator.
constexpr std::array<std::string_view, 47> kPunctuators = {
    ">>>=", "...", "===", "!==", "**=", "<<=", ">>=", ">>>", "&&=", "||=", "?\?=",
    "=>", "==", "!=", "<=", ">=", "&&", "||", "?\?", "?.", "++", "--", "+=", "-=", "*=",
    "/=", "%=", "&=", "|=", "^=", "<<", ">>", "**",
    "{", "}", "(", ")", "[", "]", ";", ",", "<", ">", "+", "-", "*", "=",
};

// The tokens of a source text, without white space and comments. Unterminated strings,
// comments and literals end at the end of the text: the compiler reports them.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : s_(text) {}

    std::vector<Token> run()
    {
        while (skipSpaceAndComments()) {
            const unsigned char c = static_cast<unsigned char>(s_[pos_]);
            const size_t begin = pos_;
            if (c == '}' && !braces_.empty() && braces_.back()) {
                braces_.pop_back();
                scanTemplateRest(begin);
            } else if (isIdentifierStart(c)) {
                while (pos_ < s_.size() && isIdentifierPart(static_cast<unsigned char>(s_[pos_]))) ++pos_;
                push(TokenKind::Identifier, begin);
            } else if (isDigit(c) || (c == '.' && pos_ + 1 < s_.size() && isDigit(static_cast<unsigned char>(s_[pos_ + 1])))) {
                scanNumber(begin);
                push(TokenKind::Number, begin);
            } else if (c == '"' || c == '\'') {
                scanString(char(c));
                push(TokenKind::String, begin);
            } else if (c == '`') {
                ++pos_;
                scanTemplateRest(begin);
            } else if (c == '/' && regexAllowed() && scanRegex()) {
                push(TokenKind::Regex, begin);
            } else {
                scanPunctuator();
                if (c == '{') braces_.push_back(false);
                else if (c == '}' && !braces_.empty()) braces_.pop_back();
                push(TokenKind::Punct, begin);
            }
        }
        return std::move(tokens_);
    }

private:
    void push(TokenKind kind, size_t begin) { tokens_.push_back({kind, begin, pos_}); }

    // False at the end of the text.
    bool skipSpaceAndComments()
    {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
                ++pos_;
            } else if (s_.substr(pos_, 2) == "//") {
                while (pos_ < s_.size() && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
            } else if (s_.substr(pos_, 2) == "/*") {
                const size_t close = s_.find("*/", pos_ + 2);
                pos_ = close == std::string_view::npos ? s_.size() : close + 2;
            } else {
                return true;
            }
        }
        return false;
    }

    void scanNumber(size_t begin)
    {
        const std::string_view prefix = s_.substr(begin, 2);
        const bool hex = prefix == "0x" || prefix == "0X";
        while (pos_ < s_.size()) {
            const unsigned char c = static_cast<unsigned char>(s_[pos_]);
            const bool exponentSign = (c == '+' || c == '-') && !hex &&
                                      (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E');
            if (isIdentifierPart(c) || c == '.' || exponentSign) ++pos_;
            else break;
        }
    }

    void scanString(char quote)
    {
        ++pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\\') pos_ += 2;
            else if (c == quote) { ++pos_; return; }
            else if (c == '\n' || c == '\r') return;
            else ++pos_;
        }
        pos_ = std::min(pos_, s_.size());
    }

    // After "`" or after the "}" that closes a substitution: up to the closing "`" (one
    // token) or up to "${", whose expression is tokenized as usual.
    void scanTemplateRest(size_t begin)
    {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\\') {
                pos_ += 2;
            } else if (c == '`') {
                ++pos_;
                break;
            } else if (c == '$' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '{') {
                pos_ += 2;
                braces_.push_back(true);
                break;
            } else {
                ++pos_;
            }
        }
        pos_ = std::min(pos_, s_.size());
        push(TokenKind::Template, begin);
    }

    // A "/" starts a regular expression where an operand is expected.
    bool regexAllowed() const
    {
        if (tokens_.empty()) return true;
        const Token &t = tokens_.back();
        const std::string_view text = s_.substr(t.begin, t.end - t.begin);
        switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::Template:
        case TokenKind::Regex:
            return false;
        case TokenKind::Identifier: {
            static constexpr std::string_view keywords[] = {
                "return", "typeof", "instanceof", "in", "of", "new", "delete", "void",
                "throw", "case", "do", "else", "yield", "await"};
            return std::find(std::begin(keywords), std::end(keywords), text) != std::end(keywords);
        }
        case TokenKind::Punct:
            return text != ")" && text != "]" && text != "}" && text != "++" && text != "--";
        }
        return true;
    }

    // False (nothing consumed) when the line ends before the closing "/": then it is division,
    // and so is every "/" up to that line end, which keeps a malformed line linear.
    bool scanRegex()
    {
        if (pos_ < noRegexBefore_) return false;
        size_t p = pos_ + 1;
        bool inClass = false;
        while (p < s_.size()) {
            const char c = s_[p];
            if (c == '\n' || c == '\r') {
                noRegexBefore_ = p;
                return false;
            }
            if (c == '\\') {
                p += 2;
                continue;
            }
            if (c == '[') inClass = true;
            else if (c == ']') inClass = false;
            else if (c == '/' && !inClass) break;
            ++p;
        }
        if (p >= s_.size()) {
            noRegexBefore_ = p;
            return false;
        }
        ++p;
        while (p < s_.size() && isIdentifierPart(static_cast<unsigned char>(s_[p]))) ++p;
        pos_ = p;
        return true;
    }

    void scanPunctuator()
    {
        for (std::string_view p : kPunctuators) {
            if (s_.substr(pos_, p.size()) == p) {
                pos_ += p.size();
                return;
            }
        }
        ++pos_; // any other single character
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::vector<Token> tokens_;
    std::vector<bool> braces_; // open "{": true for a template substitution
    size_t noRegexBefore_ = 0;
};

// A replacement of source[begin, end) by `text`; edits at one place go in `rank` order.
struct Edit {
    size_t begin;
    size_t end;
    std::string text;
    long long rank = 0;
};

constexpr long long kFirst = std::numeric_limits<long long>::min();

bool isPunct(std::string_view s, const Token &t, std::string_view p)
{
    return t.kind == TokenKind::Punct && s.substr(t.begin, t.end - t.begin) == p;
}

bool isIdentifier(std::string_view s, const Token &t, std::string_view word)
{
    return t.kind == TokenKind::Identifier && s.substr(t.begin, t.end - t.begin) == word;
}

std::string_view textOf(std::string_view s, const Token &t) { return s.substr(t.begin, t.end - t.begin); }

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Words that never name a value (`this` aside), and `of`, which may continue a `for`.
bool isKeyword(std::string_view s, const Token &t)
{
    return t.kind == TokenKind::Identifier &&
           isOneOf(textOf(s, t), {"break", "case", "catch", "class", "const", "continue", "debugger", "default",
                                  "delete", "do", "else", "export", "extends", "finally", "for", "function", "if",
                                  "import", "in", "instanceof", "new", "return", "super", "switch", "throw", "try",
                                  "typeof", "var", "void", "while", "with", "yield", "await", "of"});
}

// For each bracket, the index of the token that matches it (0 when none); one pass, so long
// texts with many calls stay linear.
std::vector<size_t> matchBrackets(std::string_view s, const std::vector<Token> &tokens)
{
    std::vector<size_t> match(tokens.size(), 0);
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.kind != TokenKind::Punct || t.end - t.begin != 1) continue;
        const char c = s[t.begin];
        if (c == '(' || c == '[' || c == '{') {
            open.push_back(i);
        } else if ((c == ')' || c == ']' || c == '}') && !open.empty()) {
            match[open.back()] = i;
            match[i] = open.back();
            open.pop_back();
        }
    }
    return match;
}

// True when the member chain that ends with the "." at `dot` stands under `new`, as in
// `new a.b.C(x)`: walks back over names, "." and bracket groups to the token before the chain.
bool underNew(std::string_view s, const std::vector<Token> &tokens, const std::vector<size_t> &match, size_t dot)
{
    size_t k = dot;
    while (k > 0) {
        --k;
        const Token &t = tokens[k];
        if (isPunct(s, t, ")") || isPunct(s, t, "]")) {
            if (match[k] == 0 && !isPunct(s, tokens[0], "(") && !isPunct(s, tokens[0], "[")) return false;
            k = match[k]; // a call's arguments, an index or a group: the chain goes on before it
            continue;
        }
        if (t.kind == TokenKind::Punct) return false;
        // A name, literal or keyword: the chain goes on when a "." comes before it.
        if (k > 0 && (isPunct(s, tokens[k - 1], ".") || isPunct(s, tokens[k - 1], "?."))) {
            --k;
            continue;
        }
        if (isIdentifier(s, t, "new")) return true;
        return k > 0 && isIdentifier(s, tokens[k - 1], "new");
    }
    return false;
}

// True when a "(" or "[" after token t calls or indexes the value t ends.
bool endsOperand(std::string_view s, const Token &t)
{
    switch (t.kind) {
    case TokenKind::Identifier:
        return !isKeyword(s, t);
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::Regex:
        return true;
    case TokenKind::Template:
        return textOf(s, t).back() == '`';
    case TokenKind::Punct:
        return isPunct(s, t, ")") || isPunct(s, t, "]");
    }
    return false;
}

constexpr size_t kNone = size_t(-1);

// The first token of the receiver of the member call whose "." is tokens[dot]; kNone where
// the call stays as written: a literal (no host object), an optional chain, or what the
// pass cannot tell apart (a function or object literal, a private name).
size_t receiverStart(std::string_view s, const std::vector<Token> &tokens, const std::vector<size_t> &match, size_t dot)
{
    if (dot == 0) return kNone;
    size_t k = dot - 1;
    for (;;) {
        const Token &t = tokens[k];
        if (isPunct(s, t, ")") || isPunct(s, t, "]")) {
            const size_t open = match[k];
            if (open == 0 && k != 0 && !(isPunct(s, tokens[0], "(") || isPunct(s, tokens[0], "["))) return kNone;
            if (open > 0 && endsOperand(s, tokens[open - 1])) {
                k = open - 1; // arguments or an index: the chain goes on before them
                continue;
            }
            if (isPunct(s, t, "]") || (open > 0 && isPunct(s, tokens[open - 1], "}"))) return kNone;
            return open; // a parenthesized group
        }
        if (t.kind != TokenKind::Identifier || (isKeyword(s, t) && !isIdentifier(s, t, "this"))) return kNone;
        if (k >= 2 && isPunct(s, tokens[k - 1], ".")) {
            k -= 2;
            continue;
        }
        if (k > 0 && (isPunct(s, tokens[k - 1], "?.") || isPunct(s, tokens[k - 1], "#") ||
                      isPunct(s, tokens[k - 1], "."))) return kNone;
        return k;
    }
}

// True when a "(" put before tokens[first] would make the line before it go on into it,
// where the script relied on the line break to end the statement.
bool needsSemicolonBefore(std::string_view s, const std::vector<Token> &tokens, const std::vector<size_t> &match,
                          size_t first)
{
    if (first == 0) return false;
    const Token &prev = tokens[first - 1];
    const std::string_view between = s.substr(prev.end, tokens[first].begin - prev.end);
    if (between.find('\n') == std::string_view::npos && between.find('\r') == std::string_view::npos) return false;
    if (isPunct(s, prev, ")")) {
        const size_t open = match[first - 1];
        // the head of `if (...)`, `while (...)`, `for (...)` and `with (...)`: a statement follows
        return !(open > 0 && tokens[open - 1].kind == TokenKind::Identifier &&
                 isOneOf(textOf(s, tokens[open - 1]), {"if", "while", "for", "with"}));
    }
    return endsOperand(s, prev) || isPunct(s, prev, "}") || isPunct(s, prev, "++") || isPunct(s, prev, "--");
}

// The number of arguments between the brackets open and close; -1 when one is spread.
int argumentCount(std::string_view s, const std::vector<Token> &tokens, const std::vector<size_t> &match,
                  size_t open, size_t close)
{
    if (close == open + 1) return 0;
    int count = 1;
    for (size_t j = open + 1; j < close; ++j) {
        if (isPunct(s, tokens[j], "...")) return -1;
        if (isPunct(s, tokens[j], ",") && j + 1 < close) ++count; // a trailing comma adds none
        else if ((isPunct(s, tokens[j], "(") || isPunct(s, tokens[j], "[") || isPunct(s, tokens[j], "{")) &&
                 match[j] > j)
            j = match[j];
    }
    return count;
}

// The name a call of `member` with `count` arguments asks its receiver (see the header).
std::string callCheckName(int count, std::string_view member)
{
    std::string name(kCallCheckMember);
    if (count >= 0 && count <= kMaxCountedArguments) name += char('0' + count);
    name.append(member);
    return name;
}

// The edits that put the host object check before the member call whose "." is tokens[dot]:
// `(r?.check ?? r)` for a name, `((receiver = r)?.check ?? receiver)` for anything else.
void addCallCheck(std::string_view s, const std::vector<Token> &tokens, const std::vector<size_t> &match,
                  size_t dot, size_t close, bool namesOnce, std::vector<Edit> &edits)
{
    const size_t first = receiverStart(s, tokens, match, dot);
    if (first == kNone) return;
    const std::string check =
        "?." + callCheckName(argumentCount(s, tokens, match, dot + 2, close), textOf(s, tokens[dot + 1])) + " ?? ";
    const Token &last = tokens[dot - 1];
    std::string head = needsSemicolonBefore(s, tokens, match, first) ? ";(" : "(";
    std::string tail;
    if (first == dot - 1 && namesOnce) {
        const std::string_view receiver = textOf(s, last);
        head.append(receiver).append(check);
        tail = ")";
    } else {
        head.append("(").append(kReceiverName).append(" = ");
        tail.append(")").append(check).append(kReceiverName).append(")");
    }
    // An outer call's receiver holds an inner one's: at one place, the wider one opens first.
    edits.push_back({tokens[first].begin, tokens[first].begin, std::move(head), -static_cast<long long>(last.end)});
    edits.push_back({last.end, last.end, std::move(tail)});
}

// `.Name(` becomes `["keyed put"]("Name"` plus ", " when arguments follow; line breaks
// between ".", the name and "(" stay, so later lines keep their numbers.
Edit keyedPutHead(std::string_view source, const std::vector<Token> &tokens, size_t dot, bool hasArguments)
{
    const Token &name = tokens[dot + 1];
    std::string head = "[\"";
    head += kKeyedPutMember;
    head += "\"](\"";
    head.append(source.substr(name.begin, name.end - name.begin));
    head += '"';
    if (hasArguments) head += ", ";
    const size_t begin = tokens[dot].begin, end = tokens[dot + 2].end;
    head.append(size_t(std::count(source.begin() + begin, source.begin() + end, '\n')), '\n');
    return {begin, end, std::move(head)};
}

// The edits that make the loop whose keyword is tokens[i] test `check` in its condition.
void addLoopCheck(std::string_view s, const std::vector<Token> &tokens, const std::vector<size_t> &match,
                  size_t i, std::string_view check, std::vector<Edit> &edits)
{
    const bool isWhile = isIdentifier(s, tokens[i], "while");
    if ((!isWhile && !isIdentifier(s, tokens[i], "for")) || i + 1 >= tokens.size() ||
        !isPunct(s, tokens[i + 1], "(") || (i > 0 && (isPunct(s, tokens[i - 1], ".") || isPunct(s, tokens[i - 1], "?."))))
        return;
    const size_t close = match[i + 1];
    if (close == 0) return;
    size_t from = i + 1, to = close; // the condition lies between these tokens
    if (!isWhile) {
        std::vector<size_t> semicolons;
        for (size_t j = i + 2; j < close; ++j) {
            if (isPunct(s, tokens[j], ";")) semicolons.push_back(j);
            else if ((isPunct(s, tokens[j], "(") || isPunct(s, tokens[j], "[") || isPunct(s, tokens[j], "{")) && match[j] > j)
                j = match[j];
        }
        if (semicolons.size() != 2) return; // for-in and for-of end by themselves
        from = semicolons[0];
        to = semicolons[1];
    }
    if (to == from + 1) {
        edits.push_back({tokens[from].end, tokens[from].end, " " + std::string(check), kFirst});
        return;
    }
    edits.push_back({tokens[from + 1].begin, tokens[from + 1].begin, std::string(check) + " && (", kFirst});
    edits.push_back({tokens[to].begin, tokens[to].begin, ")"});
}

// A string literal with its legacy octal escapes ("\101", "\0" before a digit) and "\8", "\9"
// as the engine takes them; empty when it has none.
std::string withoutLegacyEscapes(std::string_view literal)
{
    std::string out;
    bool changed = false;
    for (size_t i = 0; i < literal.size(); ++i) {
        const char c = literal[i];
        if (c != '\\' || i + 1 >= literal.size()) {
            out += c;
            continue;
        }
        const char d = literal[i + 1];
        const bool octal = d >= '0' && d <= '7';
        if (d == '8' || d == '9') {
            out += d;
            changed = true;
            ++i;
        } else if (octal && !(d == '0' && (i + 2 >= literal.size() || !isDigit(static_cast<unsigned char>(literal[i + 2]))))) {
            // Up to three digits from 0-3, two from 4-7.
            const size_t most = d <= '3' ? 3 : 2;
            int value = 0;
            size_t n = 0;
            while (n < most && i + 1 + n < literal.size() && literal[i + 1 + n] >= '0' && literal[i + 1 + n] <= '7')
                value = value * 8 + (literal[i + 1 + n++] - '0');
            static constexpr char kHex[] = "0123456789ABCDEF";
            out.append("\\x").append(1, kHex[value >> 4]).append(1, kHex[value & 15]);
            changed = true;
            i += n;
        } else {
            out.append(literal.substr(i, 2)); // any other escape, "\\" included
            ++i;
        }
    }
    return changed ? out : std::string();
}

// A number written with a leading zero as the engine takes it: "010" (legacy octal) as its
// value, "08" and "09.5" (decimal, the zeros ignored) without the zeros; empty for every
// other number, which the engine reads as it is (or rejects as before: "010.5", "07x").
std::string withoutLegacyZero(std::string_view literal)
{
    if (literal.size() < 2 || literal[0] != '0' || !isDigit(static_cast<unsigned char>(literal[1]))) return {};
    size_t digits = 1;
    bool octal = true;
    while (digits < literal.size() && isDigit(static_cast<unsigned char>(literal[digits]))) {
        octal = octal && literal[digits] <= '7';
        ++digits;
    }
    const std::string_view rest = literal.substr(digits);
    if (!octal) {
        const size_t first = literal.find_first_not_of('0');
        return std::string(literal.substr(std::min(first, digits - 1)));
    }
    // The token runs on into a member name ("010.toString"): the value goes in parentheses,
    // where "8.toString" would read "8." as a number.
    const bool member = rest.size() > 1 && rest[0] == '.' && isIdentifierStart(static_cast<unsigned char>(rest[1]));
    if (!rest.empty() && !member) return {};
    double value = 0;
    for (size_t i = 1; i < digits; ++i) value = value * 8 + (literal[i] - '0');
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    const std::string number(text, written.ptr);
    return member ? "(" + number + ")" + std::string(rest) : number;
}

RewrittenScript rewrite(std::string_view source, bool memberCalls, std::string_view loopCheck)
{
    const std::vector<Token> tokens = Tokenizer(source).run();
    const std::vector<size_t> match = matchBrackets(source, tokens);
    // Under `with` a name may be a member of an object: it is read once, like any receiver.
    bool namesOnce = true;
    std::vector<Edit> edits;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!loopCheck.empty()) addLoopCheck(source, tokens, match, i, loopCheck, edits);
        if (isIdentifier(source, tokens[i], "with") && i + 1 < tokens.size() && isPunct(source, tokens[i + 1], "("))
            namesOnce = false;
        if (memberCalls && (tokens[i].kind == TokenKind::String || tokens[i].kind == TokenKind::Number)) {
            std::string plain = tokens[i].kind == TokenKind::String ? withoutLegacyEscapes(textOf(source, tokens[i]))
                                                                    : withoutLegacyZero(textOf(source, tokens[i]));
            if (!plain.empty()) edits.push_back({tokens[i].begin, tokens[i].end, std::move(plain)});
        }
    }
    for (size_t i = 0; i + 3 < tokens.size(); ++i) {
        if (!isPunct(source, tokens[i], ".") || tokens[i + 1].kind != TokenKind::Identifier ||
            !isPunct(source, tokens[i + 2], "("))
            continue;
        const size_t close = match[i + 2];
        if (close == 0 || !isPunct(source, tokens[close], ")")) continue;
        if (close + 1 < tokens.size() && isPunct(source, tokens[close + 1], "=")) {
            edits.push_back(keyedPutHead(source, tokens, i, close != i + 3));
            edits.push_back({tokens[close].end, tokens[close].end, ".value"});
        } else if (memberCalls && !(i > 0 && isIdentifier(source, tokens[i - 1], "super")) &&
                   !underNew(source, tokens, match, i)) {
            addCallCheck(source, tokens, match, i, close, namesOnce, edits);
        }
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) {
        return a.begin != b.begin ? a.begin < b.begin : a.rank < b.rank;
    });
    RewrittenScript out;
    out.text.reserve(source.size() + edits.size() * 24);
    out.spans.reserve(edits.size());
    size_t at = 0;
    for (const Edit &e : edits) {
        out.text.append(source.substr(at, e.begin - at));
        out.spans.push_back({e.begin, e.end, out.text.size(), out.text.size() + e.text.size()});
        out.text += e.text;
        at = e.end;
    }
    out.text.append(source.substr(at));
    return out;
}

// The offset of 1-based `line`, `column` in `text`; npos when the text has no such line.
size_t offsetOf(std::string_view text, int line, int column)
{
    size_t begin = 0;
    for (int n = 1; n < line; ++n) {
        begin = text.find('\n', begin);
        if (begin == std::string_view::npos) return begin;
        ++begin;
    }
    return begin + size_t(std::max(column, 1) - 1);
}

} // namespace

std::string rewriteKeyedPuts(std::string_view source)
{
    return rewrite(source, false, {}).text;
}

RewrittenScript rewriteHostAccess(std::string_view source, std::string_view loopCheck)
{
    return rewrite(source, true, loopCheck);
}

int RewrittenScript::sourceColumn(std::string_view source, int line, int column) const
{
    const size_t offset = offsetOf(text, line, column);
    if (offset == std::string_view::npos) return column;
    // The last span that starts at or before the offset: inside it the offset stands for the
    // start of what the span replaced, after it the source runs on unchanged.
    const auto after = std::upper_bound(spans.begin(), spans.end(), offset,
                                        [](size_t o, const Span &span) { return o < span.begin; });
    size_t sourceOffset = offset;
    if (after != spans.begin()) {
        const Span &span = *(after - 1);
        sourceOffset = offset < span.end ? span.sourceBegin : span.sourceEnd + (offset - span.end);
    }
    const size_t lineStart = offsetOf(source, line, 1);
    if (lineStart == std::string_view::npos || sourceOffset < lineStart) return column;
    return int(sourceOffset - lineStart) + 1;
}

} // namespace jscript
