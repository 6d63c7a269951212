#include "platform/script/ScriptControl.h"

#include "platform/script/jscript/JScriptEngine.h"
#include "platform/script/vbscript/VbScriptEngine.h"
#include "platform/text/Cp1251.h"

#include <QtGlobal>

#include <new>

namespace script {
namespace {

struct LanguageEntry {
    const char *name;
    std::unique_ptr<ScriptEngine> (*create)();
};

// A failed allocation inside a script unwinds out of the engine to the Script Control (see
// guarded()). Code that the JavaScript engine compiled to machine code has no unwind tables,
// and a failure unwinding through it would end the program; so its scripts are interpreted.
// The engine reads the setting when the first one is made.
std::unique_ptr<ScriptEngine> interpretedJScript()
{
    static const bool interpreted = qputenv("QV4_FORCE_INTERPRETER", "1");
    (void)interpreted;
    return std::make_unique<jscript::JScriptEngine>();
}

const LanguageEntry kLanguages[] = {
    {"JScript", interpretedJScript},
    {"VBScript", []() -> std::unique_ptr<ScriptEngine> { return std::make_unique<VbScriptEngine>(); }},
};

const LanguageEntry *findLanguage(std::string_view name)
{
    for (const LanguageEntry &entry : kLanguages)
        if (cp1251::equalsIgnoreCase(name, entry.name)) return &entry;
    return nullptr;
}

ScriptError controlError(std::string description)
{
    return {E_UNEXPECTED, std::move(description), "Script Control", {}, 0, 0};
}

// Counts the calls that are active, so nothing replaces the engine under them.
class Active {
public:
    explicit Active(std::atomic<int> &depth) : depth_(depth) { ++depth_; }
    ~Active() { --depth_; }

private:
    std::atomic<int> &depth_;
};

} // namespace

ScriptControl::ScriptControl() = default;
ScriptControl::~ScriptControl() = default;

bool ScriptControl::fail(const ScriptError &error)
{
    error_.error_ = error;
    if (onError_) onError_();
    return false;
}

bool ScriptControl::refuseWhileRunning()
{
    if (!isRunning()) return false;
    fail(controlError("The script is running"));
    return true;
}

bool ScriptControl::Reset()
{
    if (refuseWhileRunning()) return false;
    engine_.reset();
    if (const LanguageEntry *entry = findLanguage(language_)) {
        engine_ = entry->create();
        engine_->setTimeout(timeout_);
        engine_->setStepHook(stepHook_);
        engine_->setBoxes(boxes_);
    }
    return true;
}

bool ScriptControl::set_Language(std::string_view name)
{
    const LanguageEntry *entry = findLanguage(name);
    if (!entry) return fail(controlError("Unknown script language: " + std::string(name)));
    if (refuseWhileRunning()) return false;
    language_ = entry->name;
    return Reset();
}

void ScriptControl::set_Timeout(std::int32_t milliseconds)
{
    timeout_ = milliseconds < 0 ? -1 : milliseconds;
    if (engine_) engine_->setTimeout(timeout_);
}

bool ScriptControl::guarded(const std::function<bool(ScriptError &)> &call)
{
    ScriptError error;
    bool ok = false;
    if (!spoiled_) {
        try {
            Active active(depth_);
            ok = call(error);
            if (engine_->exhausted()) spoiled_ = true;
        } catch (const std::bad_alloc &) {
            // The allocation failed deep in the engine, which was left without unwinding
            // its own state: nothing more runs in it. The outermost call replaces it, once
            // no call of it is on the stack any more.
            spoiled_ = true;
            error = {};
        }
    }
    if (spoiled_) {
        ok = false;
        // The engine that passed its memory budget told where; a failed allocation cannot.
        if (error.number != kOutOfMemoryNumber)
            error = {kOutOfMemoryNumber, "Out of memory", language_ + " runtime error", {}, 0, 0};
        if (!isRunning()) {
            spoiled_ = false;
            Reset();
        }
    }
    return ok || fail(error);
}

bool ScriptControl::AddCode(const std::string &code)
{
    if (!engine_) return fail(controlError("The script language is not set"));
    return guarded([&](ScriptError &error) { return engine_->addCode(code, error); });
}

bool ScriptControl::AddObject(const std::string &name, IDispatch *object, bool addMembers)
{
    if (!engine_) return fail(controlError("The script language is not set"));
    if (name.empty() || !object) return fail(controlError("AddObject needs a name and an object"));
    engine_->addObject(name, object, addMembers);
    return true;
}

bool ScriptControl::Run(const std::string &name, const std::vector<VARIANT> &args, VARIANT *result)
{
    if (!engine_) return fail(controlError("The script language is not set"));
    return guarded([&](ScriptError &error) { return engine_->run(name, args, result, error); });
}

bool ScriptControl::hasProcedure(const std::string &name) const
{
    return engine_ && engine_->hasProcedure(name);
}

void ScriptControl::Stop()
{
    if (engine_) engine_->interrupt();
}

void ScriptControl::setStepHook(std::function<void()> hook)
{
    stepHook_ = std::move(hook);
    if (engine_) engine_->setStepHook(stepHook_);
}

void ScriptControl::setBoxes(ScriptBoxes *boxes)
{
    boxes_ = boxes;
    if (engine_) engine_->setBoxes(boxes_);
}

} // namespace script
