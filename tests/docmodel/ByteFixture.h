// Hand-built file bytes for the document model's tests: little-endian words, texts in
// both stored forms, and chunk frames around a body.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct Fixture {
    Bytes bytes;

    Fixture &u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    Fixture &i32(std::int32_t v) { return u32(std::uint32_t(v)); }
    Fixture &raw(std::initializer_list<std::uint8_t> b)
    {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    Fixture &raw(const Bytes &b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Fixture &str(std::string_view s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // An int32 length and the bytes.
    Fixture &text(std::string_view s) { return i32(std::int32_t(s.size())).str(s); }
    // An int32 length + 1, the bytes and a zero.
    Fixture &ztext(std::string_view s) { return i32(std::int32_t(s.size() + 1)).str(s).raw({0}); }
    // A frame with `tag` around `body`.
    Fixture &chunk(std::uint32_t tag, const Bytes &body)
    {
        return u32(tag).i32(std::int32_t(body.size())).raw(body);
    }
};

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
