// The Script Control stand-in: one script language at a time, the code added to it, the host
// objects it knows, the time-out and the error of the last failure. The language's engine does
// the work (jscript/, vbscript/). Calls may nest: a host object may call AddCode or Run while
// Run is active; Reset and a change of language wait until nothing runs.
#pragma once

#include "platform/script/ScriptBoxes.h"
#include "platform/script/ScriptEngine.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace script {

// The error of the last failed operation. Texts are Windows-1251.
class ScriptControlError {
public:
    std::int32_t Number() const { return error_.number; }
    const std::string &Description() const { return error_.description; }
    const std::string &Source() const { return error_.source; }
    const std::string &Text() const { return error_.text; } // the source line, when known
    std::int32_t Line() const { return error_.line; }
    std::int32_t Column() const { return error_.column; }
    // Which AddCode call (0 for the first since the last reset) holds Line(); -1 when unknown.
    std::int32_t Block() const { return error_.block; }
    void Clear() { error_ = ScriptError{}; }

private:
    friend class ScriptControl;
    ScriptError error_;
};

class ScriptControl {
public:
    ScriptControl();
    ~ScriptControl();
    ScriptControl(const ScriptControl &) = delete;
    ScriptControl &operator=(const ScriptControl &) = delete;

    // Drops all code and objects; the language and the time-out stay.
    bool Reset();
    // "JScript" or "VBScript", in any case. Another name is refused and changes nothing; a new
    // language starts without code and objects.
    bool set_Language(std::string_view name);
    const std::string &Language() const { return language_; }
    // Milliseconds one outermost AddCode or Run may take; -1: no limit. 10000 at first.
    void set_Timeout(std::int32_t milliseconds);
    std::int32_t Timeout() const { return timeout_; }

    // Runs `code` as global code and keeps its procedures; an error rejects only this block.
    // Memory running out inside AddCode or Run, or the script passing the memory budget
    // (ScriptMemory.h), is the script's error "Out of memory"; the engine is then replaced,
    // as by Reset, once the outermost call has returned.
    bool AddCode(const std::string &code);
    // Makes `object` (which gains a reference) known to scripts as `name`.
    bool AddObject(const std::string &name, IDispatch *object, bool addMembers = false);
    // Calls the procedure `name` with `args` (script order); `result` may be null.
    bool Run(const std::string &name, const std::vector<VARIANT> &args = {}, VARIANT *result = nullptr);
    bool hasProcedure(const std::string &name) const;
    // Stops the script that runs now, also without a time-out; safe from another thread.
    void Stop();
    // Called now and then while a script runs, so that the program can process its events
    // (and call Stop) during a long script; kept across Reset and a change of language.
    void setStepHook(std::function<void()> hook);
    bool isRunning() const { return depth_ > 0; }
    // The boxes of the language's MsgBox and InputBox (not owned, kept across Reset and a
    // change of language); null: answered on standard error.
    void setBoxes(ScriptBoxes *boxes);

    ScriptControlError &Error() { return error_; }
    // Called after each failure, when Error() holds it.
    void setOnError(std::function<void()> handler) { onError_ = std::move(handler); }

private:
    bool fail(const ScriptError &error);
    // One engine call; a failed allocation inside it becomes the script's "Out of memory".
    bool guarded(const std::function<bool(ScriptError &)> &call);
    bool refuseWhileRunning();

    std::string language_;
    std::int32_t timeout_ = 10000;
    std::unique_ptr<ScriptEngine> engine_;
    std::atomic<int> depth_ = 0;
    bool spoiled_ = false; // an allocation failed inside the engine that runs now
    ScriptControlError error_;
    std::function<void()> onError_;
    std::function<void()> stepHook_;
    ScriptBoxes *boxes_ = nullptr;
};

} // namespace script
