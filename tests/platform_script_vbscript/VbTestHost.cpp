#include "VbTestHost.h"

#include "platform/script/vbscript/VbObject.h"
#include "platform/text/Cp1251.h"
#include "scriptbase/VariantHelpers.h"

int TTestHost::alive = 0;

std::span<const Member<TTestHost>> TTestHost::members()
{
    static const Member<TTestHost> table[] = {
        {0, "Text", MemberKind::GetPut, "v", &TTestHost::Text},
        {1, "Print", MemberKind::Method, "v", &TTestHost::Print},
        {2, "Value", MemberKind::GetPut, "v", &TTestHost::Value},
        {3, "Script", MemberKind::GetPut, "sv", &TTestHost::Script},
        {4, "Count", MemberKind::Get, "", &TTestHost::Count},
        {5, "Child", MemberKind::Get, "", &TTestHost::Child},
        {6, "Add", MemberKind::Method, "ii", &TTestHost::Add},
        {7, "Fail", MemberKind::Method, "", &TTestHost::Fail},
        {8, "Keep", MemberKind::Method, "v", &TTestHost::Keep},
    };
    return table;
}

TTestHost::TTestHost()
{
    ++alive;
}

TTestHost::~TTestHost()
{
    VariantClear(&value);
    VariantClear(&kept_);
    --alive;
}

HRESULT TTestHost::invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result, UINT *argErr)
{
    Call c{id, flags, params->cArgs, params->cNamedArgs, {}, result != nullptr};
    for (UINT i = 0; i < params->cArgs; ++i) c.values.push_back(scriptText(params->rgvarg[i]));
    calls.push_back(c);
    return ScriptClass<TTestHost>::invokeMember(id, flags, params, result, argErr);
}

std::string scriptText(const VARIANT &v)
{
    if (v.vt == VT_DISPATCH) return "[object]";
    try {
        VARIANT copy = v;
        return vb::toText(vb::fromVariant(copy, false));
    } catch (...) {
        return "?";
    }
}

void TTestHost::Print(Invocation &call)
{
    printed.push_back(cp1251::toUtf8(scriptText(call.variantArg(0))));
}

void TTestHost::Value(Invocation &call)
{
    if (call.isPut()) VariantCopy(&value, &call.variantArg(0));
    else call.returnCopy(value);
}

void TTestHost::Text(Invocation &call)
{
    if (call.isPut()) printed.push_back("Text=" + scriptText(call.variantArg(0)));
    else call.returnText("default");
}

void TTestHost::Script(Invocation &call)
{
    if (call.isPut()) keyed[call.textArg(0)] = scriptText(call.variantArg(1));
    else call.returnText(keyed[call.textArg(0)]);
}

void TTestHost::Keep(Invocation &call)
{
    VariantCopy(&kept_, &call.variantArg(0));
}

std::string runScript(const std::string &code, TTestHost **hostOut)
{
    script::VbScriptEngine engine;
    auto *host = new TTestHost;
    engine.addObject("out", host, false);
    script::ScriptError error;
    const bool ok = engine.addCode(cp1251::fromUtf8(code), error);
    std::string text;
    for (size_t i = 0; i < host->printed.size(); ++i) text += (i ? "|" : "") + host->printed[i];
    // VBScript's own errors reach the host in its facility; the tables give their numbers.
    const bool own = (std::uint32_t(error.number) & 0xFFFF0000u) == 0x800A0000u;
    const std::int32_t number = own ? error.number & 0xFFFF : error.number;
    if (!ok) text += (text.empty() ? "" : "|") + std::string("error ") + std::to_string(number) + ": " +
                      cp1251::toUtf8(error.description) + " @" + std::to_string(error.line);
    if (hostOut) {
        host->AddRef();
        *hostOut = host;
    }
    host->Release();
    return text;
}
