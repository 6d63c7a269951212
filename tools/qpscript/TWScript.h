// The `WScript` object of the command-line runner: Echo prints its arguments' texts joined by a
// space, Quit ends the script with an exit code.
#pragma once

#include "scriptbase/ScriptObject.h"

#include <cstdio>
#include <functional>
#include <optional>

class TWScript : public ScriptObject {
public:
    // `stop` ends the running script (Quit calls it); Echo writes to `out`.
    TWScript(std::FILE *out, std::function<void()> stop);

    // The exit code a script asked for with Quit.
    std::optional<int> quitCode() const { return quitCode_; }

    DISPID lookupName(std::string_view name) const override;
    std::optional<MemberInfo> describeMember(DISPID id) const override;

protected:
    // Echo takes any number of arguments, which a member table cannot state.
    HRESULT invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                         UINT *argErr) override;

private:
    std::FILE *out_;
    std::function<void()> stop_;
    std::optional<int> quitCode_;
};
