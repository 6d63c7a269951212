#include "mapctl/inspectors/PropertyText.h"

#include <cstdio>

namespace proptext {

std::string hex8(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string conversionError(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

} // namespace proptext
