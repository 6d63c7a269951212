#include "codeedit/Syntax.h"

#include "platform/text/Cp1251.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 15> kJScriptKeywords = {
    "for", "if", "else", "while", "null", "true", "false", "switch", "case", "default",
    "var", "return", "do", "break", "continue"};

constexpr std::array<std::string_view, 28> kVBScriptKeywords = {
    "true", "false", "null", "with", "call", "sub", "function", "if", "then", "else",
    "select", "case", "end", "for", "next", "each", "in", "do", "while", "loop",
    "until", "exit", "to", "step", "dim", "redim", "const", "set"};

struct ClassInfo {
    const char *nameUtf8;
    std::uint32_t color;
};
constexpr std::array<ClassInfo, kColorClassCount> kClasses = {{
    {"Текст", 0x000000},
    {"Комментарии", 0xAFAFAF},
    {"Строки", 0xFF5F5F},
    {"Зарезервированые слова", 0x5F5FFF},
    {"Числа", 0x7F0000},
}};

template <size_t N>
std::vector<std::string> toList(const std::array<std::string_view, N> &words)
{
    return {words.begin(), words.end()};
}

} // namespace

std::uint32_t defaultClassColor(int index)
{
    return index >= 0 && index < kColorClassCount ? kClasses[size_t(index)].color : 0;
}

std::string colorClassName(int index)
{
    return index >= 0 && index < kColorClassCount ? cp1251::fromUtf8(kClasses[size_t(index)].nameUtf8)
                                                  : std::string();
}

Syntax Syntax::forLanguage(int language)
{
    Syntax s;
    s.language = language;
    s.backslashEscape = language == kLanguageJScript;
    switch (language) {
    case kLanguageJScript:
        s.keywords = toList(kJScriptKeywords);
        break;
    case kLanguageVBScript:
        s.keywords = toList(kVBScriptKeywords);
        s.caseSensitive = false;
        s.lineComment = std::string(1, '\'');
        s.blockOpen = s.blockClose = std::string();
        break;
    case kLanguageMarkup:
        s.caseSensitive = false;
        s.lineComment = std::string();
        s.blockOpen = std::string("<!--");
        s.blockClose = std::string("-->");
        break;
    default:
        s.tokenized = false;
        s.stringDelimiter = s.lineComment = s.blockOpen = s.blockClose = std::string();
        break;
    }
    return s;
}

bool Syntax::isKeyword(std::string_view word) const
{
    if (caseSensitive) return std::find(keywords.begin(), keywords.end(), word) != keywords.end();
    const std::string lower = cp1251::toLower(word);
    return std::find(keywords.begin(), keywords.end(), lower) != keywords.end();
}
