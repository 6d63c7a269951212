// The VBScript engine behind the Script Control: our own interpreter (see VbInterpreter.h)
// through the common ScriptEngine interface. Scripts reach only the built-ins, their own
// classes, RegExp and the objects added with addObject.
#pragma once

#include "platform/script/ScriptEngine.h"

#include <functional>
#include <memory>

namespace vb {
class Interp;
struct VbError;
}

namespace script {

class VbScriptEngine final : public ScriptEngine {
public:
    VbScriptEngine();
    ~VbScriptEngine() override;

    bool addCode(const std::string &code, ScriptError &error) override;
    void addObject(const std::string &name, IDispatch *object, bool addMembers) override;
    bool run(const std::string &name, const std::vector<VARIANT> &args, VARIANT *result,
             ScriptError &error) override;
    bool hasProcedure(const std::string &name) const override;
    void setTimeout(std::int32_t milliseconds) override;
    void interrupt() override;

    void setStepHook(std::function<void()> hook) override;
    bool exhausted() const override;
    void setBoxes(ScriptBoxes *boxes) override;

private:
    void fill(ScriptError &error, const vb::VbError &e) const;

    std::unique_ptr<vb::Interp> interp_;
    std::vector<std::string> blocks_; // the code of each addCode, for the line of an error
};

} // namespace script
