/*
 * Maps script names to member ids and serves font reads and writes through one function. A name
 * goes through lookupName to an id, describeMember turns that id into its table row, and
 * invokeMember switches on it to reach the font. The enum ties the table and both branches of
 * invokeMember together, so a new member needs a place in all of them.
 */
#include "scriptbase/TXUMAFont.h"

#include "scriptbase/VariantHelpers.h"

#include <array>

namespace {

enum FontMember : DISPID { Name, Color, Size, Style };

// Row order must follow the enum, because describeMember indexes this table by id: Size is 2 and
// sits in row 2.
const std::array<MemberInfo, 4> kMembers = {{
    {Name, "Name", MemberKind::GetPut, "s"},
    {Color, "Color", MemberKind::GetPut, "i"},
    {Size, "Size", MemberKind::GetPut, "i"},
    {Style, "Style", MemberKind::GetPut, "i"},
}};

} // namespace

DISPID TXUMAFont::lookupName(std::string_view name) const
{
    for (const MemberInfo &m : kMembers)
        if (name == m.name) return m.id;
    return DISPID_UNKNOWN;
}

std::optional<MemberInfo> TXUMAFont::describeMember(DISPID id) const
{
    if (id >= 0 && id < DISPID(kMembers.size())) return kMembers[size_t(id)];
    return std::nullopt;
}

HRESULT TXUMAFont::invokeMember(DISPID id, WORD, DISPPARAMS *params, VARIANT *result, UINT *)
{
    TFont *font = font_.data();
    if (result) {
        if (!font) {
            VariantRelease(result);
            return S_OK;
        }
        switch (id) {
        case Name: VariantFromString(result, font->Name()); break;
        case Color: VariantFromInt(result, font->Color()); break;
        case Size: VariantFromInt(result, font->Size()); break;
        case Style: VariantFromInt(result, font->Style()); break;
        default: VariantRelease(result); break;
        }
        return S_OK;
    }
    if (!font || params->cArgs < 1) return S_OK;
    // The new value goes through the converters; a value of another type is ignored.
    const VARIANT &value = params->rgvarg[0];
    std::int32_t n = 0;
    if (id == Name) {
        if (value.vt == VT_BSTR) font->SetName(VariantToText(&value));
        return S_OK;
    }
    if (!VariantToInt(&value, n)) return S_OK;
    switch (id) {
    case Color: font->SetColor(n); break;
    case Size: font->SetSize(n); break;
    // With style 1 set, a put of 2 gives 1 | 2 = 3, and a put of 0 changes nothing.
    case Style: font->SetStyle(font->Style() | (n & 0xFFFF)); break;
    default: break;
    }
    return S_OK;
}
