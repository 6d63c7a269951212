#include "TWScript.h"

#include "platform/text/Cp1251.h"
#include "scriptbase/VariantHelpers.h"

#include <string>

namespace {

constexpr DISPID kEcho = 1;
constexpr DISPID kQuit = 2;

} // namespace

TWScript::TWScript(std::FILE *out, std::function<void()> stop) : out_(out), stop_(std::move(stop)) {}

DISPID TWScript::lookupName(std::string_view name) const
{
    if (name == "Echo") return kEcho;
    if (name == "Quit") return kQuit;
    return DISPID_UNKNOWN;
}

std::optional<MemberInfo> TWScript::describeMember(DISPID id) const
{
    if (id == kEcho) return MemberInfo{kEcho, "Echo", MemberKind::Method, ""};
    if (id == kQuit) return MemberInfo{kQuit, "Quit", MemberKind::Method, "i"};
    return std::nullopt;
}

HRESULT TWScript::invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result, UINT *argErr)
{
    VariantRelease(result);
    if (id != kEcho && id != kQuit) return S_OK;
    const UINT count = params->cArgs;
    if (!(flags & DISPATCH_METHOD) || (id == kQuit && count > 1)) {
        if (argErr) *argErr = count;
        return DISP_E_BADPARAMCOUNT;
    }
    if (id == kEcho) {
        std::string line;
        for (UINT n = count; n-- > 0;) { // the first script argument is the last element
            if (n + 1 < count) line += ' ';
            line += VariantToText(&params->rgvarg[n]);
        }
        line += '\n';
        const std::string utf8 = cp1251::toUtf8(line);
        std::fwrite(utf8.data(), 1, utf8.size(), out_);
        std::fflush(out_);
        return S_OK;
    }
    std::int32_t code = 0;
    if (count == 1 && !VariantToInt(&params->rgvarg[0], code)) {
        if (argErr) *argErr = count;
        return DISP_E_TYPEMISMATCH;
    }
    quitCode_ = code;
    stop_();
    return S_OK;
}
