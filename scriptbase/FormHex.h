// Object values of form descriptions: hexadecimal dumps of byte streams (two digits per
// byte, high nibble first) and the font record they carry for fonts (name length, name,
// colour, size, style bits; integers 32-bit little-endian).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TFont;

// A digit's value: 0-9, A-F and a-f; any other character counts 0.
int HexDigit(char c);
// The digits read as one number (wrapping past 32 bits).
std::int32_t HexToInt(std::string_view hex);
// The bytes of a dump, read in pairs from the start; an odd last digit is ignored.
std::string HexToStream(std::string_view hex);
// Every byte as two upper-case digits.
std::string StreamToHex(std::string_view bytes);

// The font record of a font, as a dump.
std::string FontToHex(const TFont &font);
// Applies a font record. A record shorter than its fields changes nothing (false).
bool FontFromHex(TFont &font, std::string_view hex);
