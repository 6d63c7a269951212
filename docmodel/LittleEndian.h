// Little-endian 32-bit words in byte buffers: the byte order of the document file.
#pragma once

#include <bit>
#include <cstdint>

namespace le {

inline void putU32(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline std::uint32_t getU32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline std::uint32_t fromFloat(float f) { return std::bit_cast<std::uint32_t>(f); }
inline float toFloat(std::uint32_t bits) { return std::bit_cast<float>(bits); }

} // namespace le
