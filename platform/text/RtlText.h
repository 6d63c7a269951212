// The number and date texts of the class library the system was designed against:
// integer text, the general float format (15 significant digits) with the process-wide
// decimal separator, the date-and-time text, and atol with a 32-bit long.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// One process-wide format setting, taken from the system locale at first use.
struct FormatSettings {
    char decimalSeparator = '.';
    std::string shortDateFormat = "dd.MM.yyyy"; // Qt date pattern
    std::string longTimeFormat = "H:mm:ss";     // Qt time pattern
};

const FormatSettings &formatSettings();
void setFormatSettings(const FormatSettings &settings);
FormatSettings systemFormatSettings();

std::string IntToStr(std::int64_t value);
// General format, 15 significant digits: fixed notation when 1e-5 <= |x| < 1e15,
// otherwise exponent form ("1E20", "1.5E-6"); "NAN", "INF", "-INF" for the specials.
std::string FloatToStr(double value);
// Short date, then a space and the long time unless the time is midnight.
// Empty when the value is outside the years 1..9999.
std::string DateTimeToStr(double value);

// C's atol for a 32-bit long: leading blanks, an optional sign, decimal digits;
// stops at the first other character; saturates at the 32-bit range; 0 when no digits.
std::int32_t atol32(std::string_view text);

// An integer typed by a person or stored as text: leading blanks, an optional sign, then
// decimal digits that fit 32 bits, or hexadecimal digits after "$", "0x" or "0X" that may use
// all 32 bits (so "$FFFFFFFF" is -1). Nothing may follow; none when the text is not one.
std::optional<std::int32_t> parseInt32(std::string_view text);

// Reads a real typed by a person: accepts "." and "," as the decimal separator,
// an optional exponent; false when the whole text (after blanks) is not a number.
bool parseReal(std::string_view text, double &out);

} // namespace rtl
