/*
 * Converts between bytes and hexadecimal text and packs a font into such text. FontToHex lays out
 * a binary record and passes it through StreamToHex; FontFromHex undoes this with HexToStream and
 * checks the length before it touches the font. Both must keep the same field order, since the
 * record holds no tags.
 */
#include "scriptbase/FormHex.h"

#include "platform/vcl/TFont.h"

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

std::int32_t HexToInt(std::string_view hex)
{
    std::uint32_t value = 0;
    // Unsigned, so large values shift cleanly: "1F" gives 1, then 1 * 16 + 15 = 31, and "FFFFFFFF"
    // returns -1.
    for (char c : hex) value = value << 4 | std::uint32_t(HexDigit(c));
    return std::int32_t(value);
}

std::string HexToStream(std::string_view hex)
{
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(HexDigit(hex[i]) << 4 | HexDigit(hex[i + 1])));
    return bytes;
}

std::string StreamToHex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up would give a negative index.
        const unsigned char b = static_cast<unsigned char>(c);
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

namespace {

void putInt(std::string &out, std::int32_t value)
{
    const std::uint32_t v = std::uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char(v >> shift & 0xFF));
}

std::int32_t getInt(std::string_view bytes, size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return std::int32_t(v);
}

} // namespace

std::string FontToHex(const TFont &font)
{
    std::string record;
    putInt(record, std::int32_t(font.Name().size()));
    record += font.Name();
    putInt(record, font.Color());
    putInt(record, font.Size());
    putInt(record, font.Style());
    return StreamToHex(record);
}

bool FontFromHex(TFont &font, std::string_view hex)
{
    const std::string record = HexToStream(hex);
    if (record.size() < 4) return false;
    const std::int64_t n = getInt(record, 0);
    // 16 is the length field plus three 4-byte fields: an 18-byte record allows a name of up to 2
    // bytes. The signed subtraction makes the limit negative for records under 16 bytes, which
    // refuses them.
    if (n < 0 || n > std::int64_t(record.size()) - 16) return false;
    const size_t fields = 4 + size_t(n);
    font.SetName(record.substr(4, size_t(n)));
    font.SetColor(getInt(record, fields));
    font.SetSize(getInt(record, fields + 4));
    font.SetStyle(getInt(record, fields + 8));
    return true;
}
