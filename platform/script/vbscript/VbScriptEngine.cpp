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

vb::VbError outOfMemory()
{
    vb::VbError e;
    e.number = vb::ErrOutOfMemory;
    e.description = vb::errorText(e.number);
    e.source = vb::kRuntimeSource;
    return e;
}

} // namespace

void VbScriptEngine::fill(ScriptError &error, const vb::VbError &e) const
{
    error = ScriptError();
    error.number = vb::hresultOf(e.number);
    error.description = e.message();
    error.source = e.source;
    error.line = e.line;
    error.column = e.column;
    if (e.block >= 0 && size_t(e.block) < blocks_.size()) {
        error.block = e.block;
        error.text = lineOf(blocks_[size_t(e.block)], e.line);
    }
}

VbScriptEngine::VbScriptEngine() : interp_(std::make_unique<vb::Interp>()) {}

VbScriptEngine::~VbScriptEngine() = default;

bool VbScriptEngine::addCode(const std::string &code, ScriptError &error)
{
    const int block = int(blocks_.size());
    blocks_.push_back(code);
    try {
        interp_->addCode(code, block);
        return true;
    } catch (const vb::VbError &e) {
        fill(error, e);
    } catch (const std::bad_alloc &) {
        fill(error, outOfMemory());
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
        fill(error, e);
    } catch (const std::bad_alloc &) {
        fill(error, outOfMemory());
    }
    return false;
}

bool VbScriptEngine::hasProcedure(const std::string &name) const
{
    return interp_->hasProcedure(name);
}

void VbScriptEngine::setTimeout(std::int32_t milliseconds)
{
    interp_->setTimeout(milliseconds);
}

void VbScriptEngine::interrupt()
{
    interp_->interrupt();
}

bool VbScriptEngine::exhausted() const
{
    return interp_->exhausted();
}

void VbScriptEngine::setStepHook(std::function<void()> hook)
{
    interp_->setStepHook(std::move(hook));
}

void VbScriptEngine::setBoxes(ScriptBoxes *boxes)
{
    interp_->setBoxes(boxes);
}

} // namespace script
