// One script language behind the Script Control: JScript (jscript/) or VBScript (vbscript/).
// Texts are Windows-1251 bytes, as in the model. Host objects are IDispatch objects,
// bound late by name. Engines are re-entrant: addCode may be called while run is active.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace script {

class ScriptBoxes;

// The number both script languages give a failed allocation: error 7 in their facility.
constexpr HRESULT kOutOfMemoryNumber = HRESULT(0x800A0007u);

// What went wrong in the last failed addCode or run.
struct ScriptError {
    std::int32_t number = 0;    // the engine's error number (0: none)
    std::string description;    // the engine's message text
    std::string source;         // e.g. "JScript runtime error"
    std::string text;           // the source line, when known
    std::int32_t line = 0;      // 1-based; 0 when unknown
    std::int32_t column = 0;    // 1-based; 0 when unknown
    std::int32_t block = -1;    // the addCode call the line is in, 0 for the first; -1 unknown
    bool isSet() const { return number != 0 || !description.empty(); }
};

class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    // Runs `code` as global code at once and keeps its procedures. A syntax error rejects
    // only this block. False and `error` filled on failure.
    virtual bool addCode(const std::string &code, ScriptError &error) = 0;
    // Makes `object` known to scripts as a global `name` (the engine adds a reference).
    // With `addMembers`, the object's members are also reachable without the name.
    virtual void addObject(const std::string &name, IDispatch *object, bool addMembers) = 0;
    // Calls the global procedure `name` with `args` (script order); `result` may be null.
    virtual bool run(const std::string &name, const std::vector<VARIANT> &args, VARIANT *result,
                     ScriptError &error) = 0;
    // True when the code added so far defines a global procedure `name` (exact spelling for
    // JScript, any case for VBScript).
    virtual bool hasProcedure(const std::string &name) const = 0;
    // Milliseconds a single addCode or run may take; -1 means no limit.
    virtual void setTimeout(std::int32_t milliseconds) = 0;
    // Stops the script that runs now (from a nested event loop or another thread).
    virtual void interrupt() = 0;
    // Called now and then while a script runs (every few thousand steps or loop passes), so
    // that the program can process its events, and call interrupt(), during a long script.
    virtual void setStepHook(std::function<void()> hook) = 0;
    // True once a script passed the memory budget (ScriptMemory.h): it ended with "Out of
    // memory" at its line, and the engine, whose heap holds what the script filled it with,
    // runs nothing more; its owner replaces it.
    virtual bool exhausted() const { return false; }
    // The boxes the language's message and input box functions show (not owned; null: none,
    // the boxes are answered on standard error). A language without such functions ignores it.
    virtual void setBoxes(ScriptBoxes *) {}
};

} // namespace script
