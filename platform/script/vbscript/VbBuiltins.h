// VBScript's built-in functions and constants, looked up by lower-case name.
#pragma once

#include "platform/script/vbscript/VbValue.h"

#include <string>
#include <vector>

namespace vb {

class Interp;

struct Builtin {
    const char *name;
    int minArgs, maxArgs;
    bool rawArgs; // gets objects as they are (IsObject, TypeName); others get default values
    Value (*fn)(Interp &ip, std::vector<Value> &args);
    bool valueOnly = false; // a conversion: called as a statement it raises 458
};

const Builtin *findBuiltin(const std::string &key);
const Value *findConstant(const std::string &key);

// The Err object of an interpreter.
ComPtr<IDispatch> makeErrObject(Interp &ip);
// New RegExp.
ComPtr<IDispatch> makeRegExp();

} // namespace vb
