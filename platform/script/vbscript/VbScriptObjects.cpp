#include "platform/script/vbscript/VbScriptObjects.h"

#include "platform/script/vbscript/VbInterpreter.h"

namespace vb {
namespace {

class ProcedureReference final : public VbObject {
public:
    ProcedureReference(std::shared_ptr<InterpLink> link, ProcPtr procedure)
        : link_(std::move(link)), procedure_(std::move(procedure))
    {
    }
    std::string className() const override { return "Object"; }

    void invoke(Interp &ip, const std::string &key, const std::string &name, WORD flags, Args &args,
                Value *result) override
    {
        if (!key.empty() || isPutCall(flags)) raise(ErrNoMember, name);
        setResult(result, ip.callProcedure(procedure_, nullptr, args));
    }

protected:
    Interp *interp() const override { return link_->interp; }

private:
    std::shared_ptr<InterpLink> link_;
    ProcPtr procedure_;
};

class GlobalScope final : public VbObject {
public:
    explicit GlobalScope(std::shared_ptr<InterpLink> link) : link_(std::move(link)) {}
    std::string className() const override { return "Object"; }

    void invoke(Interp &ip, const std::string &key, const std::string &name, WORD flags, Args &args,
                Value *result) override
    {
        if (const ProcPtr procedure = ip.findProcedure(key)) {
            if (isPutCall(flags)) raise(ErrIllegalAssignment, name);
            setResult(result, ip.callProcedure(procedure, nullptr, args));
            return;
        }
        GlobalVar *variable = ip.findGlobal(key);
        if (!variable) raise(ErrNoMember, name);
        if (!isPutCall(flags)) {
            setResult(result, args.empty() ? variable->value : ip.applyArguments(variable->value, flags, args, name));
            return;
        }
        if (variable->isConst) raise(ErrIllegalAssignment, name);
        if (args.size() != 1) raise(ErrWrongArgs, name);
        assignValue(variable->value, args.back().get());
    }

protected:
    Interp *interp() const override { return link_->interp; }

private:
    std::shared_ptr<InterpLink> link_;
};

} // namespace

ComPtr<IDispatch> makeProcedureReference(Interp &ip, ProcPtr procedure)
{
    return ComPtr<IDispatch>::adopt(new ProcedureReference(ip.link(), std::move(procedure)));
}

ComPtr<IDispatch> makeGlobalScope(Interp &ip)
{
    return ComPtr<IDispatch>::adopt(new GlobalScope(ip.link()));
}

} // namespace vb
