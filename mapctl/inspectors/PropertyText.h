// Number texts of the property editor: integers typed as decimal or as hexadecimal after
// "0x" or "$" (eight hexadecimal digits may use all 32 bits, so "0xFF000000" is negative),
// colours shown as "0x" and eight upper-case digits, and the conversion error's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace proptext {

std::optional<std::int32_t> toInt(std::string_view text);
// "0x00FF0000" for 0x00FF0000.
std::string hex8(std::uint32_t value);
// "'12abc' is not a valid integer value".
std::string conversionError(std::string_view text);

} // namespace proptext
