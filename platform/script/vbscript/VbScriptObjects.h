// Objects that stand for parts of the script itself: the reference GetRef gives to a Sub or
// Function (its default member calls the procedure, so VBScript code and hosts, an event
// source for one, can call it) and the script's global scope, which Me names outside a class
// (its members are the global procedures and variables).
#pragma once

#include "platform/script/vbscript/VbAst.h"

namespace vb {

class Interp;

ComPtr<IDispatch> makeProcedureReference(Interp &ip, ProcPtr procedure);
ComPtr<IDispatch> makeGlobalScope(Interp &ip);

} // namespace vb
