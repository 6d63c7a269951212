// Windows-1251 (Cyrillic) text: the 8-bit code page in which every model text is kept.
// Model strings are std::string holding cp1251 bytes; convert only at a boundary
// (UTF-16 for automation, QString for the screen, UTF-8 for the console).
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace cp1251 {

// Every byte maps to one UTF-16 unit, so bytes survive a round trip unchanged.
char16_t toUnicode(unsigned char byte);
// '?' for characters the code page cannot hold.
char fromUnicode(char16_t unit);

std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);
QString toQString(std::string_view text);
std::string fromQString(const QString &text);
std::string toUtf8(std::string_view text);
std::string fromUtf8(std::string_view text);

// Case folding of Latin and Cyrillic letters, as the system's ignore-case comparisons use.
char toUpper(char c);
char toLower(char c);
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// <0, 0, >0 comparing the upper-case forms byte by byte.
int compareIgnoreCase(std::string_view a, std::string_view b);

} // namespace cp1251
