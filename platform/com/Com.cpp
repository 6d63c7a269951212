#include "platform/com/Com.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `count` hex digits at `pos`; false when any is not a hex digit.
bool readHex(std::string_view s, size_t pos, int count, std::uint64_t &out)
{
    out = 0;
    for (int i = 0; i < count; ++i) {
        const int d = hexDigit(s[pos + i]);
        if (d < 0) return false;
        out = out << 4 | std::uint64_t(d);
    }
    return true;
}

} // namespace

std::optional<GUID> GuidFromString(std::string_view s)
{
    if (s.size() == 38) {
        if (s.front() != '{' || s.back() != '}') return std::nullopt;
        s = s.substr(1, 36);
    }
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return std::nullopt;
    GUID g;
    std::uint64_t v;
    if (!readHex(s, 0, 8, v)) return std::nullopt;
    g.Data1 = std::uint32_t(v);
    if (!readHex(s, 9, 4, v)) return std::nullopt;
    g.Data2 = std::uint16_t(v);
    if (!readHex(s, 14, 4, v)) return std::nullopt;
    g.Data3 = std::uint16_t(v);
    static constexpr size_t bytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(s, bytePos[i], 2, v)) return std::nullopt;
        g.Data4[i] = std::uint8_t(v);
    }
    return g;
}

std::string GuidToString(const GUID &g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

GUID CoCreateGuid()
{
    static std::mt19937_64 generator{std::random_device{}()};
    GUID g;
    const std::uint64_t a = generator(), b = generator();
    g.Data1 = std::uint32_t(a >> 32);
    g.Data2 = std::uint16_t(a >> 16);
    g.Data3 = std::uint16_t((a & 0x0FFF) | 0x4000); // version 4
    for (int i = 0; i < 8; ++i) g.Data4[i] = std::uint8_t(b >> (8 * i));
    g.Data4[0] = std::uint8_t((g.Data4[0] & 0x3F) | 0x80); // RFC 4122 variant
    return g;
}

// A BSTR points just past a 4-byte byte count; the text ends with a zero character.
BSTR SysAllocStringLen(const OLECHAR *text, UINT length)
{
    if (length > (0x7FFFFFFFu - 6) / 2) return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(4 + (size_t(length) + 1) * 2));
    if (!block) return nullptr;
    const std::uint32_t bytes = length * 2;
    std::memcpy(block, &bytes, 4);
    BSTR s = reinterpret_cast<BSTR>(block + 4);
    if (text) std::memcpy(s, text, bytes);
    else std::memset(s, 0, bytes);
    s[length] = 0;
    return s;
}

BSTR SysAllocString(std::u16string_view text)
{
    return SysAllocStringLen(text.data(), UINT(text.size()));
}

void SysFreeString(BSTR text)
{
    if (text) std::free(reinterpret_cast<unsigned char *>(text) - 4);
}

UINT SysStringLen(BSTR text)
{
    if (!text) return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<unsigned char *>(text) - 4, 4);
    return bytes / 2;
}

std::u16string_view BstrView(BSTR text)
{
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

void VariantInit(VARIANT *v)
{
    if (v) *v = VARIANT();
}

HRESULT VariantClear(VARIANT *v)
{
    if (!v) return E_POINTER;
    switch (v->vt) {
    case VT_BSTR: SysFreeString(v->bstrVal); break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        break;
    default: break;
    }
    *v = VARIANT();
    return S_OK;
}

HRESULT VariantCopy(VARIANT *dest, const VARIANT *source)
{
    if (!dest || !source) return E_POINTER;
    if (dest == source) return S_OK;
    if (source->vt & VT_ARRAY) return DISP_E_BADVARTYPE;
    VARIANT copy = *source;
    if (copy.vt == VT_BSTR && source->bstrVal) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) && copy.punkVal) {
        copy.punkVal->AddRef();
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}
