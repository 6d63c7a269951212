/*
 * Converts between cp1251 bytes and Unicode and folds case by table lookup. The string functions
 * apply toUnicode and fromUnicode unit by unit, and the QString and UTF-8 forms are chained on top
 * of the UTF-16 ones. The case functions and comparisons share one pair of tables, built on first
 * use. Going to Unicode loses nothing; coming back, characters outside the code page are replaced.
 */
#include "platform/text/Cp1251.h"

#include <array>

namespace cp1251 {
namespace {

// The upper half of the code page. 0x98 has no character; it maps to U+0098 so the byte
// still survives a round trip.
constexpr char16_t kUpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

// Upper-case partner of each lower-case letter outside the regular А..я block.
constexpr std::pair<unsigned char, unsigned char> kCasePairs[] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E},
    {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
    {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
};

// Maps each byte to its upper-case and lower-case form. Bytes start as their own partner, so
// digits, signs and letters without a pair pass through unchanged; the pairs then overwrite both
// directions.
struct CaseTables {
    std::array<unsigned char, 256> upper{}, lower{};
    CaseTables()
    {
        for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
        auto pair = [this](int up, int low) { upper[low] = up; lower[up] = low; };
        for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
        // The capitals 0xC0 to 0xDF have their small letters 32 higher: 0xC0 pairs with 0xE0 and
        // 0xDF with 0xFF.
        for (int c = 0xC0; c <= 0xDF; ++c) pair(c, c + 32);
        for (auto [up, low] : kCasePairs) pair(up, low);
    }
};

const CaseTables &caseTables()
{
    // Built at the first call, so code that runs during static initialisation also finds filled
    // tables.
    static const CaseTables tables;
    return tables;
}

} // namespace

char16_t toUnicode(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : kUpperHalf[byte - 0x80];
}

char fromUnicode(char16_t unit)
{
    if (unit < 0x80) return char(unit);
    // These letters are contiguous in both codes, so an offset is enough: U+0416 is 6 past U+0410
    // and gives 0xC6. That leaves only the first 64 table entries to search, where U+20AC at index
    // 8 gives 0x88.
    if (unit >= 0x0410 && unit <= 0x044F) return char(0xC0 + (unit - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (kUpperHalf[i] == unit) return char(0x80 + i);
    return '?';
}

std::u16string toUtf16(std::string_view text)
{
    std::u16string out(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = toUnicode(static_cast<unsigned char>(text[i]));
    return out;
}

std::string fromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // A surrogate pair is one character the code page cannot hold: one '?'.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        // For a pair, u is still the first half, which has no table entry and gives the single
        // '?'. A lone surrogate gives '?' the same way.
        out.push_back(fromUnicode(u));
    }
    return out;
}

QString toQString(std::string_view text)
{
    const std::u16string u = toUtf16(text);
    return QString::fromUtf16(u.data(), qsizetype(u.size()));
}

std::string fromQString(const QString &text)
{
    return fromUtf16(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                         size_t(text.size())));
}

std::string toUtf8(std::string_view text)
{
    return toQString(text).toStdString();
}

std::string fromUtf8(std::string_view text)
{
    // Malformed UTF-8 does not fail: Qt decodes it to U+FFFD, which the code page lacks, so it
    // ends as '?'.
    return fromQString(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

char toUpper(char c)
{
    return char(caseTables().upper[static_cast<unsigned char>(c)]);
}

char toLower(char c)
{
    return char(caseTables().lower[static_cast<unsigned char>(c)]);
}

std::string toUpper(std::string_view text)
{
    std::string out(text);
    for (char &c : out) c = toUpper(c);
    return out;
}

std::string toLower(std::string_view text)
{
    std::string out(text);
    for (char &c : out) c = toLower(c);
    return out;
}

int compareIgnoreCase(std::string_view a, std::string_view b)
{
    const auto &up = caseTables().upper;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Indexing through unsigned char keeps bytes from 0x80 up from becoming negative
        // subscripts and sorts them after ASCII. The order is by code, not alphabet: 0xB8 folds to
        // 0xA8 and so comes before 0xC0.
        const int ca = up[static_cast<unsigned char>(a[i])];
        const int cb = up[static_cast<unsigned char>(b[i])];
        if (ca != cb) return ca - cb;
    }
    // With equal common parts the shorter text comes first: "ab" against "ABC" gives -1.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    // Folding keeps the length, so texts of different sizes cannot be equal and the byte loop is
    // skipped.
    return a.size() == b.size() && compareIgnoreCase(a, b) == 0;
}

} // namespace cp1251
