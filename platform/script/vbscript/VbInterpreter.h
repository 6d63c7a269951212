// The VBScript interpreter: global names, procedure frames, statement execution,
// expression evaluation, On Error, and the bridge to host objects through IDispatch
// (GET for reads, METHOD|GET for calls in expressions, METHOD for call statements, PUT and
// PUT|PUTREF for assignments, keyed puts). Every loop and call passes a step check that
// honours interrupt(), the time limit and the stack reserve.
#pragma once

#include "platform/script/ScriptBoxes.h"
#include "platform/script/ScriptMemory.h"
#include "platform/script/vbscript/VbAst.h"
#include "platform/script/vbscript/VbError.h"
#include "platform/script/vbscript/VbObject.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vb {

struct GlobalVar {
    Value value;
    bool isConst = false;
};

struct Frame {
    const Proc *proc = nullptr;          // null for global code
    class ClassInstance *me = nullptr;   // inside a class's procedure
    std::vector<Value> own;
    std::vector<Value *> refs;          // the procedure's locals; ByRef parameters point outside
    std::unordered_map<std::string, Value> implicit; // undeclared names assigned in a procedure
    std::vector<Value> with;
    bool resumeNext = false;
    bool optionExplicit = false;
};

// The state behind Err.
struct ErrState {
    std::int32_t number = 0;
    std::string description;
    std::string source;
    std::string helpFile;
    std::int32_t helpContext = 0;
    void clear() { *this = ErrState(); }
};

class Interp {
public:
    Interp();
    ~Interp();
    Interp(const Interp &) = delete;
    Interp &operator=(const Interp &) = delete;

    // Entry points for the engine; each raises VbError.
    void addCode(const std::string &code, int block);
    bool hasProcedure(const std::string &name) const;
    Value runProcedure(const std::string &name, std::vector<Value> args);
    void addNamedItem(const std::string &name, IDispatch *object, bool addMembers);

    void interrupt();
    void setTimeout(std::int32_t milliseconds) { timeoutMs_ = milliseconds; }
    // Called now and then while a script runs (the host may process events there).
    void setStepHook(std::function<void()> hook) { hook_ = std::move(hook); }

    // The boxes of MsgBox and InputBox; null: ConsoleBoxes.
    void setBoxes(script::ScriptBoxes *boxes) { boxes_ = boxes; }
    script::ScriptBoxes &boxes();

    // Services for built-ins and objects.
    // The global procedure `key` (lower case), or null.
    ProcPtr findProcedure(const std::string &key) const;
    // The global variable or constant `key` (lower case), or null.
    GlobalVar *findGlobal(const std::string &key) const;
    Value callMember(const Value &object, const std::string &name, const std::string &key, WORD flags,
                     Args &args, bool wantResult);
    Value callProcedure(const ProcPtr &proc, ClassInstance *me, Args &args);
    Value defaultValue(Value v);
    // Indexes an array or calls an object's default member with `args`.
    Value applyArguments(const Value &target, WORD flags, Args &args, const std::string &name);
    // The first `count` arguments as array subscripts.
    Subscripts subscripts(Args &args, size_t count);
    ErrState &err() { return err_; }
    IDispatch *errObject() const { return errObject_.get(); }
    void executeText(const std::string &code, bool global);
    Value evalText(const std::string &code);
    ClassInstance *currentMe() const;
    const std::shared_ptr<InterpLink> &link() const { return link_; }
    // Rnd: x < 0 restarts the sequence from x, 0 repeats the last number, > 0 gives the next.
    float nextRandom(double x);
    void randomize(double seed);
    // A stop request is seen at the next step (so a host's Quit ends the run at the next
    // statement); the time limit and the hook wait for the budget.
    void step()
    {
        if (--budget_ <= 0 || interrupted_.load(std::memory_order_relaxed)) checkpoint();
    }
    // Counts work on long texts and large arrays as steps (one per kilobyte), so that a
    // stop request waits for no more than a few thousand steps' worth of work.
    void charge(const Value &v)
    {
        const size_t bytes = v.isString() ? v.s.size() : v.isArray() ? v.arr->data.size() * sizeof(Value) : 0;
        if (bytes < 1024) return;
        budget_ -= int(std::min<size_t>(bytes >> 10, 1 << 20));
        if (budget_ <= 0) checkpoint();
    }
    void checkpoint();
    // True once a script passed the memory budget (ScriptMemory.h).
    bool exhausted() const { return exhausted_; }

    // Marks a call into the interpreter: the outermost one starts the interrupt flag, the
    // time limit, the step budget and the stack limit anew.
    struct Entry {
        Interp &ip;
        explicit Entry(Interp &interp);
        ~Entry();
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;
    };

    void checkStack() const
    {
        char probe = 0;
        if (reinterpret_cast<std::uintptr_t>(&probe) < stackLimit_) stackOverflow();
    }

private:
    [[noreturn]] static void stackOverflow();
    enum class Flow : std::uint8_t { Normal, ExitFor, ExitDo, ExitProc };

    void declareProgram(const Program &p, Frame &f);
    Flow execBlock(const Block &block, Frame &f);
    Flow execStmt(const Stmt &s, Frame &f);
    Flow execFor(const Stmt &s, Frame &f);
    Flow execForEach(const Stmt &s, Frame &f);
    Flow execLoop(const Stmt &s, Frame &f);
    Flow execSelect(const Stmt &s, Frame &f);
    void execDim(const Stmt &s, Frame &f);
    void execReDim(const Stmt &s, Frame &f);
    void execErase(const Stmt &s, Frame &f);
    void execConst(const Stmt &s, Frame &f);
    void defineConstant(const DimItem &item, Frame &f);
    void execCallStatement(const Expr &target, Frame &f);
    void assign(const Expr &target, Value v, bool isSet, Frame &f);
    bool appendInPlace(const Stmt &s, Frame &f);

    Value eval(const Expr &e, Frame &f);
    Value evalValue(const Expr &e, Frame &f)
    {
        Value v = eval(e, f);
        if (v.isObject()) v = defaultValue(std::move(v));
        return v;
    }
    bool evalCondition(const Expr &e, Frame &f);
    Value evalBinary(const Expr &e, Frame &f);
    Value evalCall(const Expr &e, Frame &f, WORD flags, bool wantResult);
    Value objectOf(const Expr &member, Frame &f);
    // Calls the member that `member` (a.b) names on `object`, the value of its left side.
    Value callMemberOf(const Expr &member, const Value &object, WORD flags, Args &args, bool wantResult);
    Value readIdent(const Expr &e, Frame &f);
    Value callName(const Expr &e, Frame &f, Args &args, WORD flags, bool wantResult, bool bare);
    Value indexOrDefault(const Value &target, const Expr &call, Frame &f, WORD flags, const std::string &name);
    Args buildArgs(const std::vector<ExprPtr> &exprs, Frame &f);
    std::vector<std::int32_t> bounds(const std::vector<ExprPtr> &exprs, Frame &f);
    Subscripts subscripts(const std::vector<ExprPtr> &exprs, Frame &f);
    Value *lookupVariable(const Expr &e, Frame &f);
    Value *declareVariable(const std::string &key, Frame &f);
    Value &createVariable(const Expr &e, Frame &f);
    Value newInstance(const Expr &e);
    Value hostCall(IDispatch *object, const std::string &name, WORD flags, Args &args, bool wantResult);
    bool memberOfNamedItems(const std::string &name, IDispatch **object);
    void setErrFrom(const VbError &e);

    std::unordered_map<std::string, std::unique_ptr<GlobalVar>> globals_;
    std::unordered_map<std::string, ProcPtr> procs_;
    std::unordered_map<std::string, ClassPtr> classes_;
    std::unordered_map<std::string, ComPtr<IDispatch>> namedItems_;
    std::vector<ComPtr<IDispatch>> memberItems_; // named items added with their members
    std::vector<Frame *> frames_;
    Frame globalFrame_;
    ErrState err_;
    ComPtr<IDispatch> errObject_;
    ComPtr<IDispatch> globalScope_; // what Me is outside classes
    script::ScriptBoxes *boxes_ = nullptr;
    std::shared_ptr<InterpLink> link_;

    std::function<void()> hook_;
    std::atomic<bool> interrupted_{false};
    std::atomic<int> entryDepth_{0};
    std::int32_t timeoutMs_ = -1;
    std::chrono::steady_clock::time_point deadline_;
    int budget_ = 0;
    const script::ScriptMemoryBudget &memory_ = script::ScriptMemoryBudget::process();
    bool exhausted_ = false;
    std::uintptr_t stackLimit_ = 0;
    std::uint32_t rndState_ = 0x50000;
    bool explicit_ = false; // Option Explicit seen in any block
};

// A script class instance: the class's fields, Class_Initialize at birth and Class_Terminate
// when the last reference goes (while its interpreter lives).
class ClassInstance final : public VbObject {
public:
    ClassInstance(ClassPtr def, std::shared_ptr<InterpLink> link);
    std::string className() const override { return def_->name; }
    void invoke(Interp &ip, const std::string &key, const std::string &name, WORD flags, Args &args,
                Value *result) override;
    const ClassDef &def() const { return *def_; }
    std::vector<Value> fields;

protected:
    void lastReleased() override;
    Interp *interp() const override { return link_->interp; }

private:
    void terminate(); // runs Class_Terminate and deletes the instance

    ClassPtr def_;
    std::shared_ptr<InterpLink> link_;
};

} // namespace vb
