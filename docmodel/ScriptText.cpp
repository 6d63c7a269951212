#include "docmodel/ScriptText.h"

#include "platform/text/Cp1251.h"
#include "scriptbase/VariantHelpers.h"

bool IsScriptIdentifier(std::string_view text)
{
    if (text.empty()) return false;
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string ShiftByIndex(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) out[i] = char(std::uint8_t(std::uint8_t(out[i]) + i));
    return out;
}

std::string UnshiftByIndex(std::string_view stored)
{
    std::string out(stored);
    for (size_t i = 0; i < out.size(); ++i) out[i] = char(std::uint8_t(std::uint8_t(out[i]) - i));
    return out;
}

bool ReadScriptText(ByteReader &reader, std::string &out)
{
    std::string bytes;
    if (!reader.readText(bytes)) return false;
    out = textBeforeZero(bytes);
    return true;
}

bool ReadShiftedText(ByteReader &reader, std::string &out)
{
    std::string bytes;
    if (!reader.readText(bytes)) return false;
    out = textBeforeZero(UnshiftByIndex(bytes));
    return true;
}

bool IndexOrNameArg(Invocation &call, int n, const std::function<int(std::string_view)> &indexOfName,
                    std::int64_t &index)
{
    const VARIANT &arg = call.variantArg(n);
    if (arg.vt == VT_BSTR) {
        index = indexOfName(cp1251::fromUtf16(BstrView(arg.bstrVal)));
        return true;
    }
    std::int32_t number = 0;
    if (!VariantToInt(&arg, number)) {
        call.fail(DISP_E_TYPEMISMATCH);
        return false;
    }
    index = number;
    return true;
}
