// Number texts of the property editor: integers are read by rtl::parseInt32 (decimal, or
// hexadecimal after "0x" or "$" using all 32 bits, so "0xFF000000" is negative); colours are
// shown as "0x" and eight upper-case digits; and the conversion error's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace proptext {

// "0x00FF0000" for 0x00FF0000.
std::string hex8(std::uint32_t value);
// "'12abc' is not a valid integer value".
std::string conversionError(std::string_view text);

} // namespace proptext
