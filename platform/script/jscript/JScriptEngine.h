// JScript on QJSEngine. Only the language's built-ins and the objects added with addObject are
// reachable: no engine extensions are installed, and there is no object creation, module
// loading, file or process access. Host objects appear as proxies over IDispatch (see
// HostBridge.h). A runaway script is stopped by the time-out watchdog or by interrupt().
#pragma once

#include "platform/script/ScriptEngine.h"

#include <memory>

namespace jscript {

class JScriptEngine final : public script::ScriptEngine {
public:
    JScriptEngine();
    ~JScriptEngine() override;

    bool addCode(const std::string &code, script::ScriptError &error) override;
    // `addMembers` is not offered: the object is reachable by its name only.
    void addObject(const std::string &name, IDispatch *object, bool addMembers) override;
    bool run(const std::string &name, const std::vector<VARIANT> &args, VARIANT *result,
             script::ScriptError &error) override;
    bool hasProcedure(const std::string &name) const override;
    void setTimeout(std::int32_t milliseconds) override;
    void interrupt() override;
    void setStepHook(std::function<void()> hook) override;
    bool exhausted() const override;

    // Frees the script values nothing refers to any more (and so the host objects they hold).
    void collectGarbage();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace jscript
