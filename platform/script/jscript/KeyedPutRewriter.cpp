#include "platform/script/jscript/KeyedPutRewriter.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

struct Edit {
    size_t begin;
    size_t end;
    std::string text;
};

bool isPunct(std::string_view s, const Token &t, std::string_view p)
{
    return t.kind == TokenKind::Punct && s.substr(t.begin, t.end - t.begin) == p;
}

bool isIdentifier(std::string_view s, const Token &t, std::string_view word)
{
    return t.kind == TokenKind::Identifier && s.substr(t.begin, t.end - t.begin) == word;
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

// The member a call with `count` arguments goes through (see the header).
std::string memberCallName(int count)
{
    std::string name(kMemberCallMember);
    if (count >= 0 && count <= kMaxCountedArguments) {
        name += ' ';
        name += char('0' + count);
    }
    return name;
}

// `.Name(` becomes `[member]("Name"` plus ", " when arguments follow; line breaks between
// ".", the name and "(" stay, so later lines keep their numbers.
Edit memberHead(std::string_view source, const std::vector<Token> &tokens, size_t dot, std::string_view member,
                bool hasArguments)
{
    const Token &name = tokens[dot + 1];
    std::string head = "[\"";
    head += member;
    head += "\"](\"";
    head.append(source.substr(name.begin, name.end - name.begin));
    head += '"';
    if (hasArguments) head += ", ";
    const size_t begin = tokens[dot].begin, end = tokens[dot + 2].end;
    head.append(size_t(std::count(source.begin() + begin, source.begin() + end, '\n')), '\n');
    return {begin, end, std::move(head)};
}

// The edits that make the loop whose keyword is tokens[i] call `step` in its condition.
void addLoopStep(std::string_view s, const std::vector<Token> &tokens, const std::vector<size_t> &match,
                 size_t i, std::string_view step, std::vector<Edit> &edits)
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
    const std::string call = std::string(step) + "()";
    if (to == from + 1) {
        edits.push_back({tokens[from].end, tokens[from].end, " " + call});
        return;
    }
    edits.push_back({tokens[from + 1].begin, tokens[from + 1].begin, call + " && ("});
    edits.push_back({tokens[to].begin, tokens[to].begin, ")"});
}

std::string rewrite(std::string_view source, bool memberCalls, std::string_view loopStep)
{
    const std::vector<Token> tokens = Tokenizer(source).run();
    const std::vector<size_t> match = matchBrackets(source, tokens);
    std::vector<Edit> edits;
    for (size_t i = 0; i < tokens.size() && !loopStep.empty(); ++i)
        addLoopStep(source, tokens, match, i, loopStep, edits);
    for (size_t i = 0; i + 3 < tokens.size(); ++i) {
        if (!isPunct(source, tokens[i], ".") || tokens[i + 1].kind != TokenKind::Identifier ||
            !isPunct(source, tokens[i + 2], "("))
            continue;
        const size_t close = match[i + 2];
        if (close == 0 || !isPunct(source, tokens[close], ")")) continue;
        const bool hasArguments = close != i + 3;
        if (close + 1 < tokens.size() && isPunct(source, tokens[close + 1], "=")) {
            edits.push_back(memberHead(source, tokens, i, kKeyedPutMember, hasArguments));
            edits.push_back({tokens[close].end, tokens[close].end, ".value"});
        } else if (memberCalls && !(i > 0 && isIdentifier(source, tokens[i - 1], "super")) &&
                   !underNew(source, tokens, match, i)) {
            const std::string member = memberCallName(argumentCount(source, tokens, match, i + 2, close));
            edits.push_back(memberHead(source, tokens, i, member, hasArguments));
        }
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(source.size() + edits.size() * 8);
    size_t at = 0;
    for (const Edit &e : edits) {
        out.append(source.substr(at, e.begin - at));
        out += e.text;
        at = e.end;
    }
    out.append(source.substr(at));
    return out;
}

} // namespace

std::string rewriteKeyedPuts(std::string_view source)
{
    return rewrite(source, false, {});
}

std::string rewriteHostAccess(std::string_view source, std::string_view loopStep)
{
    return rewrite(source, true, loopStep);
}

} // namespace jscript
