#include "mapctl/inspectors/PropertyText.h"

#include <cstdio>

namespace proptext {

std::optional<std::int32_t> toInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string_view digits = text.substr(i);
    int base = 10;
    if (digits.starts_with('$')) {
        base = 16;
        digits.remove_prefix(1);
    } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty()) return std::nullopt;
    const std::uint64_t max = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : 99;
        if (d >= base) return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(d);
        if (value > max) return std::nullopt;
    }
    const auto bits = std::uint32_t(value);
    return std::int32_t(negative ? 0u - bits : bits);
}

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
