#include "platform/script/vbscript/VbScriptEngine.h"

#include "platform/script/vbscript/VbInterpreter.h"

namespace script {
namespace {

std::string lineOf(const std::string &code, std::int32_t line)
{
    if (line <= 0) return {};
    size_t start = 0;
    for (std::int32_t n = 1; n < line; ++n) {
        const size_t end = code.find_first_of("\r\n", start);
        if (end == std::string::npos) return {};
        start = end + ((code[end] == '\r' && end + 1 < code.size() && code[end + 1] == '\n') ? 2 : 1);
    }
    return code.substr(start, code.find_first_of("\r\n", start) - start);
}

void fill(ScriptError &error, const vb::VbError &e, const std::string *code)
{
    error = ScriptError();
    error.number = e.number;
    error.description = e.description;
    error.source = e.source;
    error.line = e.line;
    error.column = e.column;
    if (code) error.text = lineOf(*code, e.line);
}

} // namespace

VbScriptEngine::VbScriptEngine() : interp_(std::make_unique<vb::Interp>()) {}

VbScriptEngine::~VbScriptEngine() = default;

bool VbScriptEngine::addCode(const std::string &code, ScriptError &error)
{
    try {
        interp_->addCode(code);
        return true;
    } catch (const vb::VbError &e) {
        fill(error, e, &code);
    } catch (const std::bad_alloc &) {
        fill(error, vb::VbError{vb::ErrOutOfMemory, vb::errorText(vb::ErrOutOfMemory), vb::kRuntimeSource}, nullptr);
    }
    return false;
}

void VbScriptEngine::addObject(const std::string &name, IDispatch *object, bool addMembers)
{
    interp_->addNamedItem(name, object, addMembers);
}

bool VbScriptEngine::run(const std::string &name, const std::vector<VARIANT> &args, VARIANT *result,
                         ScriptError &error)
{
    if (result) VariantInit(result);
    try {
        std::vector<vb::Value> values;
        values.reserve(args.size());
        for (const VARIANT &a : args) {
            VARIANT copy = a;
            values.push_back(vb::fromVariant(copy, false));
        }
        vb::Value r = interp_->runProcedure(name, std::move(values));
        if (result && !vb::toVariant(r, result)) vb::raise(vb::ErrTypeMismatch);
        return true;
    } catch (const vb::VbError &e) {
        fill(error, e, nullptr);
    } catch (const std::bad_alloc &) {
        fill(error, vb::VbError{vb::ErrOutOfMemory, vb::errorText(vb::ErrOutOfMemory), vb::kRuntimeSource}, nullptr);
    }
    return false;
}

void VbScriptEngine::setTimeout(std::int32_t milliseconds)
{
    interp_->setTimeout(milliseconds);
}

void VbScriptEngine::interrupt()
{
    interp_->interrupt();
}

void VbScriptEngine::setStepHook(std::function<void()> hook)
{
    interp_->setStepHook(std::move(hook));
}

} // namespace script
