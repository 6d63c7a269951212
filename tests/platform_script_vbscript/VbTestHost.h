// A host object for the VBScript tests, built on the script object base: it collects
// printed text, keeps values and keyed values, makes children, and records the flags and
// arguments of every call it receives.
#pragma once

#include "platform/script/vbscript/VbScriptEngine.h"
#include "scriptbase/ScriptObject.h"

#include <map>
#include <string>
#include <vector>

class TTestHost : public ScriptClass<TTestHost> {
public:
    static std::span<const Member<TTestHost>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    struct Call {
        DISPID id;
        WORD flags;
        UINT args;
        UINT named;
        std::vector<std::string> values; // the arguments as rgvarg holds them (last first)
        bool resultSlot;                 // the caller gave a result VARIANT
    };

    TTestHost();
    std::vector<std::string> printed;
    std::vector<Call> calls;
    std::map<std::string, std::string> keyed;
    VARIANT value;
    static int alive;

protected:
    ~TTestHost() override;
    HRESULT invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result, UINT *argErr) override;

private:
    void Print(Invocation &call);
    void Value(Invocation &call);
    void Script(Invocation &call);
    void Count(Invocation &call) { call.returnInt(int(printed.size())); }
    void Child(Invocation &call) { call.returnNew(new TTestHost); }
    void Add(Invocation &call) { call.returnInt(call.intArg(0) + call.intArg(1)); }
    void Fail(Invocation &call) { call.fail(DISP_E_TYPEMISMATCH); }
    void Text(Invocation &call);
    void Keep(Invocation &call);

    VARIANT kept_;
};

// VBScript's text of a VARIANT, as the script itself would print it.
std::string scriptText(const VARIANT &v);

// Runs `code` (UTF-8) in a fresh engine with a host object "out"; returns the printed lines joined
// by "|" (UTF-8), or "error N: description @line" when the code fails.
std::string runScript(const std::string &code, TTestHost **hostOut = nullptr);
