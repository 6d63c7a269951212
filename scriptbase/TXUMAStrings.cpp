/*
 * Carries script calls to a string list that its owner may destroy between two calls. The list
 * pointer is tested afresh in each method, because an id looked up earlier can arrive after the
 * list is gone. invokeMember clears the result first, unpacks the arguments by type and then makes
 * one list call; a failed argument check ends the call with S_OK and a VT_NULL result.
 */
#include "scriptbase/TXUMAStrings.h"

#include "scriptbase/VariantHelpers.h"

#include <array>

namespace {

enum StringsMember : DISPID { Count, String, Clear, Add, IndexOf };

const std::array<MemberInfo, 5> kMembers = {{
    {Count, "Count", MemberKind::Get, ""},
    {String, "String", MemberKind::GetPut, "is"},
    {Clear, "Clear", MemberKind::Method, ""},
    {Add, "Add", MemberKind::Method, "s"},
    {IndexOf, "IndexOf", MemberKind::Get, "s"},
}};

// Argument `n` in script order (the argument array holds them last first).
const VARIANT &scriptArg(const DISPPARAMS *params, UINT n)
{
    // With two arguments, n 0 reads rgvarg[1] and n 1 reads rgvarg[0]. The caller must check n <
    // cArgs first, as the unsigned subtraction would wrap.
    return params->rgvarg[params->cArgs - 1 - n];
}

} // namespace

DISPID TXUMAStrings::lookupName(std::string_view name) const
{
    if (!list_) return DISPID_UNKNOWN;
    for (const MemberInfo &m : kMembers)
        if (name == m.name) return m.id;
    return DISPID_UNKNOWN;
}

std::optional<MemberInfo> TXUMAStrings::describeMember(DISPID id) const
{
    if (list_ && id >= 0 && id < DISPID(kMembers.size())) return kMembers[size_t(id)];
    return std::nullopt;
}

HRESULT TXUMAStrings::invokeMember(DISPID id, WORD, DISPPARAMS *params, VARIANT *result, UINT *)
{
    TStrings *list = list_.data();
    VariantRelease(result);
    if (!list) return S_OK;
    const UINT argc = params->cArgs;
    std::int32_t index = 0;
    // The index and the text of String, Add and IndexOf; a text must be a text.
    auto indexArg = [&] { return argc >= 1 && VariantToInt(&scriptArg(params, 0), index); };
    auto textArg = [&](UINT n, std::string &out) {
        if (argc <= n || scriptArg(params, n).vt != VT_BSTR) return false;
        out = VariantToText(&scriptArg(params, n));
        return true;
    };
    std::string text;
    switch (id) {
    case Count:
        if (result) VariantFromInt(result, list->Count());
        break;
    case String:
        if (result) {
            if (!indexArg()) break;
            // A null from At leaves the result at the VT_NULL set above.
            if (const std::string *s = list->At(index)) VariantFromString(result, *s);
        } else if (argc >= 2 && indexArg() && textArg(1, text)) {
            // Reached with both arguments converted, so a bad index or a non-text value leaves the
            // list as it was.
            list->Put(index, text);
        }
        break;
    case Clear:
        list->Clear();
        break;
    case Add:
        if (!textArg(0, text)) break;
        index = list->Add(text);
        if (result) VariantFromInt(result, index);
        break;
    case IndexOf:
        if (result && textArg(0, text)) VariantFromInt(result, list->IndexOf(text));
        break;
    default:
        break;
    }
    return S_OK;
}
