// Highlighting languages of the code editor: keyword lists, the keyword comparison and the
// string and comment markers of each language, and the five colour classes.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum ColorClass : int {
    ClassText = 0,
    ClassComment = 1,
    ClassString = 2,
    ClassKeyword = 3,
    ClassNumber = 4,
};
inline constexpr int kColorClassCount = 5;

inline constexpr int kLanguageJScript = 0;
inline constexpr int kLanguageVBScript = 1;
inline constexpr int kLanguageMarkup = INT_MIN; // 0x80000000, the editor of HTML-form code

// Default COLORREF (0x00BBGGRR) of a class, and its name in the settings ("" past the last).
std::uint32_t defaultClassColor(int index);
std::string colorClassName(int index); // cp1251

struct Syntax {
    int language = kLanguageJScript;
    // false: the language has no table row, every line is drawn whole in the text colour.
    bool tokenized = true;
    bool caseSensitive = true;
    // A backslash before the delimiter keeps a string open (JScript only).
    bool backslashEscape = true;
    std::string stringDelimiter = "\"";
    std::string lineComment = "//";
    std::string blockOpen = "/*";
    std::string blockClose = "*/";
    std::vector<std::string> keywords; // lower case when !caseSensitive

    // The table row of a language value; before any is chosen the editor uses the default
    // above: JScript's markers and no keywords.
    static Syntax forLanguage(int language);
    bool isKeyword(std::string_view word) const;
};
