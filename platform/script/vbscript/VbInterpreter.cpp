/*
 * Runs parsed VBScript by walking its statement and expression trees. Code enters through addCode
 * or runProcedure, which set up the limits of the run; Execute and Eval text joins the run already
 * going. execBlock runs statements in order and turns a catchable error into Err when the frame
 * has On Error Resume Next, while loop and procedure exits travel upwards as Flow values. Names
 * resolve through lookupVariable first and callName second, and calls end in callProcedure for
 * script code or hostCall for host objects. The top of frames_ tells which instance is running,
 * which decides access to private members.
 */
#include "platform/script/vbscript/VbInterpreter.h"

#include "platform/script/vbscript/VbBuiltins.h"
#include "platform/script/vbscript/VbParser.h"
#include "platform/script/vbscript/VbScriptObjects.h"
#include "platform/text/Cp1251.h"

#include <cmath>
#include <cstring>

namespace vb {
namespace {

// The budget a run starts with and gets back at each checkpoint. A smaller value notices a stop, a
// timeout or spent memory sooner, at the price of reading the clock and the memory use more often.
constexpr int kStepsPerCheck = 4096;
// Caps the depth of script calls by count, beside the check of the real stack in checkStack.
constexpr size_t kMaxFrames = 100000;
// COM reserves the interface argument of GetIDsOfNames and Invoke and expects the null IID there.
const GUID kNullIid{};

bool hasFlag(WORD flags, WORD flag) { return (flags & flag) != 0; }

// Pops a frame pushed for a call, also when the call raises.
struct FramePush {
    std::vector<Frame *> &frames;
    FramePush(std::vector<Frame *> &stack, Frame *f) : frames(stack)
    {
        // Raised before the push. A constructor that throws gets no destructor call, so nothing is
        // popped that was not pushed.
        if (frames.size() >= kMaxFrames) raise(ErrOutOfStack);
        frames.push_back(f);
    }
    ~FramePush() { frames.pop_back(); }
};

} // namespace

// Marks the time the interpreter is running, nested entries included. Only the outermost entry
// clears an old stop request and sets the budget, the deadline and the stack limit; a nested one,
// such as a Class_Terminate run during a script, stays under the limits of the run around it, so
// it cannot gain more time.
Interp::Entry::Entry(Interp &interp) : ip(interp)
{
    if (ip.entryDepth_++ > 0) return;
    ip.interrupted_ = false;
    ip.budget_ = kStepsPerCheck;
    // A negative timeout means no limit, and checkpoint tests the same sign before it looks at the
    // deadline, so a stale deadline does no harm.
    if (ip.timeoutMs_ >= 0) ip.deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ip.timeoutMs_);
    // The lowest stack address calls may reach, kStackReserve above the thread's end.
    char probe = 0;
    const std::size_t remaining = stackRemaining();
    const auto here = reinterpret_cast<std::uintptr_t>(&probe);
    // With 8 MB left and a reserve of 512 KB the limit lies 7.5 MB below this frame. When less
    // than the reserve is left the limit is this very address, and when the free stack is unknown
    // (SIZE_MAX) it is 0, which no address falls below.
    ip.stackLimit_ = remaining == SIZE_MAX ? 0 : here - (remaining > kStackReserve ? remaining - kStackReserve : 0);
}

Interp::Entry::~Entry()
{
    --ip.entryDepth_;
}

void Interp::stackOverflow()
{
    raise(ErrOutOfStack);
}

Interp::Interp() : link_(std::make_shared<InterpLink>())
{
    link_->interp = this;
    errObject_ = makeErrObject(*this);
    globalScope_ = makeGlobalScope(*this);
    // The global frame stays at the bottom of the stack, so frames_.back() is valid even while no
    // procedure runs.
    frames_.push_back(&globalFrame_);
}

Interp::~Interp()
{
    // Objects that outlive us (held by a host) must not call back; Class_Terminate of the
    // instances released below does not run.
    link_->interp = nullptr;
    // The link is cut first: clearing the globals can release the last reference to an instance,
    // and terminate() then finds no interpreter and just deletes it.
    globals_.clear();
    globalFrame_ = Frame();
}

// A stop asked for while nothing runs is dropped, so it does not hit the next script. During a run
// it only sets the flag; the script ends at its next checkpoint.
void Interp::interrupt()
{
    if (entryDepth_ > 0) interrupted_ = true;
}

// The periodic check of a running script: calls the host's hook, then tests memory, the stop flag
// and the deadline. The errors it raises cannot be caught, so On Error Resume Next does not keep a
// stopped script alive.
void Interp::checkpoint()
{
    // Refilled before the hook and the checks, so script code that the hook may run starts with a
    // full budget instead of coming straight back here.
    budget_ = kStepsPerCheck;
    if (hook_) hook_();
    // Past the memory budget the script ends where it is, and the engine, whose values hold
    // what it filled memory with, runs nothing more (see exhausted()).
    if (exhausted_ || memory_.passedBy(script::ProcessMemory::now())) {
        // Stays set: Entry does not clear it, so later runs of this interpreter end at their first
        // checkpoint even if the memory has been given back.
        exhausted_ = true;
        raiseUncatchable(ErrOutOfMemory, errorText(ErrOutOfMemory));
    }
    // The deadline is read only here, so a script can overrun it by the work between two
    // checkpoints. If a stop and a timeout come together, the timeout's text is reported; both
    // carry the same number.
    const bool late = timeoutMs_ >= 0 && std::chrono::steady_clock::now() > deadline_;
    if (interrupted_ || late) raiseUncatchable(kInterruptedNumber, late ? "Script timed out" : "Script stopped");
}

// VBScript's 24-bit linear congruential sequence.
float Interp::nextRandom(double x)
{
    // A negative argument replaces the state, so the same argument gives the same number each
    // time. For -1 the float bits are 0xBF800000; adding the top byte 0xBF and keeping 24 bits
    // gives the state 0x8000BF.
    if (x < 0) {
        float f = float(x);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        rndState_ = (bits + (bits >> 24)) & 0xFFFFFF;
    }
    // Zero skips this step and so repeats the last number. From state 0 one step gives 0xC39EC3,
    // or 12820163, and divided by 2^24 that is about 0.764. The state stays below 2^24, so the
    // result is at least 0 and less than 1.
    if (x != 0) rndState_ = (rndState_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFF;
    return float(rndState_) / 16777216.0f;
}

// Mixes the high half of the seed's double into the upper 16 bits of the state and keeps the low 8
// bits. The same seed therefore does not restart the same sequence unless the low byte is also the
// same; a negative argument to nextRandom sets the whole state. For seed 1.0 the high half is
// 0x3FF00000 and the state becomes 0x3FF0 followed by the old low byte.
void Interp::randomize(double seed)
{
    double d = seed;
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const std::uint32_t mix = std::uint32_t(bits >> 32);
    rndState_ = ((mix ^ (mix >> 16)) << 8 & 0xFFFF00) | (rndState_ & 0xFF);
}

// ---- entry points -----------------------------------------------------------------------

void Interp::declareProgram(const Program &p, Frame &f)
{
    // Never switched off again: one block with Option Explicit makes it hold for the code declared
    // after it. Procedures declared earlier keep the setting they were given.
    if (p.optionExplicit) explicit_ = true;
    // Dim counts for its whole code block, lines above it included.
    for (const std::string &key : p.declared) declareVariable(key, f);
    // Constants are given their values before the first statement runs, so code above the Const
    // line can already read them. The Const statement sets the same value again when it is
    // reached.
    for (const DimItem *constant : p.constants) defineConstant(*constant, f);
    for (const ProcPtr &proc : p.procs) {
        proc->optionExplicit = explicit_;
        // A later procedure of the same name replaces the earlier one. Calls in progress are not
        // disturbed, because callers keep their own ProcPtr while the old one runs.
        procs_[proc->key] = proc;
    }
    for (const ClassPtr &c : p.classes) {
        // Each accessor carries its own Option Explicit flag, as callProcedure takes the flag from
        // the procedure and not from the class.
        for (auto &[key, m] : c->members)
            for (const ProcPtr &proc : {m.method, m.get, m.let, m.set})
                if (proc) proc->optionExplicit = explicit_;
        classes_[c->key] = c;
    }
}

// Runs one block of global code. Variables, procedures and classes stay declared for later blocks,
// while On Error does not carry over: the block starts with it off, and the former setting comes
// back at the end.
void Interp::addCode(const std::string &code, int block)
{
    Entry entry(*this);
    std::unique_ptr<Program> program = parseProgram(code, ParseMode::Block, block);
    Frame &f = globalFrame_;
    declareProgram(*program, f);
    const bool resume = f.resumeNext;
    f.resumeNext = false;
    f.optionExplicit = explicit_;
    struct Restore {
        // Restores in a destructor, so the setting also returns when the block ends with an error.
        // This matters when a host adds code during a run: the outer global code keeps its own On
        // Error state.
        Frame &f;
        bool resume;
        ~Restore() { f.resumeNext = resume; }
    } restore{f, resume};
    execBlock(program->code, f);
}

// Calls a global procedure for the host by name, in any letter case. The values become
// temporaries, so what the procedure writes to a ByRef parameter does not reach the host.
Value Interp::runProcedure(const std::string &name, std::vector<Value> values)
{
    Entry entry(*this);
    const std::string key = cp1251::toLower(name);
    auto it = procs_.find(key);
    if (it == procs_.end()) raise(ErrUndefinedProc, name);
    Args args;
    args.reserve(values.size());
    for (Value &v : values) args.emplace_back(std::move(v));
    // Own reference: the procedure may run code that defines another one under its name, which
    // replaces the entry in procs_.
    const ProcPtr proc = it->second;
    return callProcedure(proc, nullptr, args);
}

bool Interp::hasProcedure(const std::string &name) const
{
    return procs_.count(cp1251::toLower(name)) > 0;
}

// Makes a host object known to scripts by name. With addMembers its members can also be called
// without naming the object; memberOfNamedItems asks such objects in the order they were added.
void Interp::addNamedItem(const std::string &name, IDispatch *object, bool addMembers)
{
    namedItems_[cp1251::toLower(name)] = ComPtr<IDispatch>(object);
    if (addMembers && object) memberItems_.emplace_back(object);
}

// Runs Execute text in the current frame, or in the global frame when asked. It makes no Entry, so
// the text shares the time and stack limits of the script that runs it, and an On Error statement
// in it changes the frame's own setting.
void Interp::executeText(const std::string &code, bool global)
{
    std::unique_ptr<Program> program = parseProgram(code);
    Frame &f = global ? globalFrame_ : *frames_.back();
    // Names declared by text running in a procedure have no slot in that procedure's locals, so
    // declareVariable puts them in the frame's implicit variables and they end with the call.
    declareProgram(*program, f);
    execBlock(program->code, f);
}

Value Interp::evalText(const std::string &code)
{
    std::unique_ptr<Program> program = parseProgram(code, ParseMode::Expression);
    return eval(*program->expression, *frames_.back());
}

script::ScriptBoxes &Interp::boxes()
{
    // One console fallback serves all the interpreters that have no boxes of their own.
    static script::ConsoleBoxes console;
    return boxes_ ? *boxes_ : console;
}

ProcPtr Interp::findProcedure(const std::string &key) const
{
    const auto it = procs_.find(key);
    return it == procs_.end() ? nullptr : it->second;
}

// The pointer stays good while other globals are added, since each GlobalVar is allocated on its
// own; expressions bound to a global rely on this too.
GlobalVar *Interp::findGlobal(const std::string &key) const
{
    const auto it = globals_.find(key);
    return it == globals_.end() ? nullptr : it->second.get();
}

// The instance whose code is running now, or null outside class code. ClassInstance::invoke
// compares it with itself to decide whether private members may be used.
ClassInstance *Interp::currentMe() const
{
    return frames_.back()->me;
}

void Interp::setErrFrom(const VbError &e)
{
    err_.number = e.number;
    err_.description = e.description;
    err_.source = e.source;
    err_.helpFile = e.helpFile;
    err_.helpContext = e.helpContext;
}

// ---- statements -------------------------------------------------------------------------

Interp::Flow Interp::execBlock(const Block &block, Frame &f)
{
    // An error leaves the failed statement as a whole and goes on with the next one of this block.
    // If the condition of an If fails under Resume Next, execution continues after the If and not
    // in one of its branches.
    for (const auto &s : block) {
        try {
            const Flow flow = execStmt(*s, f);
            if (flow != Flow::Normal) return flow;
        } catch (VbError &e) {
            // The innermost block fills in the position first, and the outer ones find the line
            // set and leave it. The error therefore points at the statement that failed, not at
            // the call that led there.
            if (e.line == 0 && !e.compile) {
                e.line = s->line;
                e.column = s->column;
                e.block = s->block;
            }
            // The flag belongs to the frame, so an error in a procedure without its own On Error
            // passes up to the caller, whose next statement then runs if the caller has Resume
            // Next.
            if (!f.resumeNext || !e.catchable) throw;
            setErrFrom(e);
        }
    }
    return Flow::Normal;
}

// Null counts as false here. So an If takes its Else, a While loop ends, and an Until loop goes on
// when the condition is Null.
bool Interp::evalCondition(const Expr &e, Frame &f)
{
    const Value v = evalValue(e, f);
    return !v.isNull() && toBool(v);
}

Interp::Flow Interp::execStmt(const Stmt &s, Frame &f)
{
    step();
    switch (s.kind) {
    case StmtKind::Call:
        execCallStatement(*s.target, f);
        return Flow::Normal;
    case StmtKind::Assign:
        // The fast path comes first and changes nothing when it declines, so the ordinary
        // assignment below can evaluate the whole expression from the start.
        if (s.value->kind == ExprKind::Binary && s.value->op == BinaryOp::Concat && !s.isSet && appendInPlace(s, f))
            return Flow::Normal;
        // The right side is evaluated before the target's object and subscripts. Set keeps the
        // object itself, while a plain assignment goes through evalValue.
        assign(*s.target, s.isSet ? eval(*s.value, f) : evalValue(*s.value, f), s.isSet, f);
        return Flow::Normal;
    case StmtKind::Dim: execDim(s, f); return Flow::Normal;
    case StmtKind::ReDim: execReDim(s, f); return Flow::Normal;
    case StmtKind::Const: execConst(s, f); return Flow::Normal;
    case StmtKind::Erase: execErase(s, f); return Flow::Normal;
    case StmtKind::If:
        for (const Branch &b : s.branches)
            if (b.isElse || evalCondition(*b.condition, f)) return execBlock(b.body, f);
        return Flow::Normal;
    case StmtKind::Select: return execSelect(s, f);
    case StmtKind::For: return execFor(s, f);
    case StmtKind::ForEach: return execForEach(s, f);
    case StmtKind::Do: case StmtKind::While: return execLoop(s, f);
    case StmtKind::With: {
        // The object is evaluated once, at the top. The list belongs to the frame, so a called
        // procedure does not see its caller's With, and nested blocks use the last entry.
        f.with.push_back(eval(*s.target, f));
        struct Pop {
            Frame &f;
            // Also runs on an error or an exit from inside the block; otherwise a later ".Name"
            // would reach an object whose With has ended.
            ~Pop() { f.with.pop_back(); }
        } pop{f};
        return execBlock(s.body, f);
    }
    // Only reports the exit. Each block passes it up until a matching loop consumes it, and
    // callProcedure drops what reaches the end of the body.
    case StmtKind::Exit:
        switch (s.exit) {
        case ExitKind::For: return Flow::ExitFor;
        case ExitKind::Do: return Flow::ExitDo;
        default: return Flow::ExitProc;
        }
    case StmtKind::OnErrorResumeNext:
        f.resumeNext = true;
        err_.clear();
        return Flow::Normal;
    case StmtKind::OnErrorGoto0:
        f.resumeNext = false;
        err_.clear();
        return Flow::Normal;
    case StmtKind::Stop: return Flow::Normal;
    }
    return Flow::Normal;
}

// Evaluates the subject once and the case values one at a time, in order, until one matches.
// Values after the match are not evaluated, so calls in them do not run.
Interp::Flow Interp::execSelect(const Stmt &s, Frame &f)
{
    const Value subject = evalValue(*s.target, f);
    for (const Branch &b : s.branches) {
        bool hit = b.isElse;
        for (const CaseItem &c : b.cases) {
            if (hit) break;
            const Value v = evalValue(*c.value, f);
            // A Null on either side never matches, whatever number compare returns, so such a
            // subject ends in Case Else if there is one.
            bool isNull = false;
            switch (c.kind) {
            case CaseItem::Equal:
                hit = compare(subject, v, false, LiteralSide::Right, isNull) == 0 && !isNull;
                break;
            case CaseItem::Range: {
                // Both ends of the range are evaluated before the comparison, even when the lower
                // one already rules the subject out. The ends themselves match: "1 To 5" takes 1
                // and 5.
                const Value to = evalValue(*c.to, f);
                bool n2 = false;
                hit = compare(subject, v, false, LiteralSide::Right, isNull) >= 0 &&
                      compare(subject, to, false, LiteralSide::Right, n2) <= 0 && !isNull && !n2;
                break;
            }
            case CaseItem::Is: {
                const Value r = comparison(c.op, subject, v, LiteralSide::Right);
                hit = !r.isNull() && r.b;
                break;
            }
            }
        }
        if (hit) return execBlock(b.body, f);
    }
    return Flow::Normal;
}

// Start, end and step are evaluated once, before the loop, so changing their variables in the body
// has no effect. The counter is a real variable that the body may change, and each round continues
// from its present value.
Interp::Flow Interp::execFor(const Stmt &s, Frame &f)
{
    const Value start = evalValue(*s.value, f);
    const Value end = evalValue(*s.to, f);
    const Value stepValue = s.step ? evalValue(*s.step, f) : Value::integer(1);
    for (const Value *v : {&start, &end, &stepValue})
        if (v->isNull()) raise(ErrInvalidNull);
    auto integral = [](const Value &v) {
        return v.type == Type::Integer || v.type == Type::Long || v.type == Type::Byte || v.type == Type::Empty || v.type == Type::Boolean;
    };
    Value &counter = createVariable(*s.target, f);
    // Only whole-number types take the integer path. A Double, a string or another type in one of
    // the three values makes the whole loop count in Double, even when all the values are whole.
    if (integral(start) && integral(end) && integral(stepValue)) {
        // Integer loops keep an integer counter, widened as the values require.
        const std::int64_t last = toLong(end), inc = toLong(stepValue);
        const bool isLong = start.type == Type::Long || end.type == Type::Long || stepValue.type == Type::Long;
        std::int64_t i = toLong(start);
        for (;;) {
            // The counter holds the start value even when the loop does not run.
            const Type type = isLong || i < INT16_MIN || i > INT16_MAX ? Type::Long : Type::Integer;
            // Releases the text, object or array the variable held before its type and number are
            // written directly into it.
            if (counter.isString() || counter.isObject() || counter.isArray()) counter = Value();
            counter.type = type;
            counter.i = std::int32_t(i);
            // The test comes after the counter is written, so after "For i = 1 To 3" the counter
            // is 4. A step of 0 counts as upward, and such a loop ends only by Exit For or by a
            // change to the counter.
            if (inc >= 0 ? i > last : i < last) break;
            // Counts the round itself, so a loop with an empty body still reaches checkpoints and
            // can be stopped.
            step();
            const Flow flow = execBlock(s.body, f);
            if (flow == Flow::ExitFor) break;
            if (flow != Flow::Normal) return flow;
            // Reads the counter back, since the body may have assigned to it. If it now holds
            // another type, its default value is converted to a whole number.
            if (counter.type == Type::Integer || counter.type == Type::Long || counter.type == Type::Byte) i = counter.i;
            else i = toLong(defaultValue(counter));
            i += inc;
            // The sum is kept in 64 bits, so it cannot wrap. A loop to 2147483647 runs its last
            // round and then raises an overflow, because the counter cannot hold 2147483648.
            if (i > INT32_MAX || i < INT32_MIN) raise(ErrOverflow);
        }
        return Flow::Normal;
    }
    const double last = toDouble(end), inc = toDouble(stepValue);
    double x = toDouble(start);
    for (;;) {
        counter = Value::dbl(x);
        if (inc >= 0 ? x > last : x < last) break;
        step();
        const Flow flow = execBlock(s.body, f);
        if (flow == Flow::ExitFor) break;
        if (flow != Flow::Normal) return flow;
        // Adds the step to the variable each round, so rounding errors add up: with a step of 0.1
        // the counter can miss a whole end value by a tiny amount and run one round more or fewer.
        x = toDouble(defaultValue(counter)) + inc;
    }
    return Flow::Normal;
}

Interp::Flow Interp::execForEach(const Stmt &s, Frame &f)
{
    const Value collection = eval(*s.value, f);
    std::vector<Value> items;
    if (collection.isArray()) {
        // The loop walks over its own list of the elements, so the body may resize or erase the
        // array without disturbing it, and assigning to the loop variable does not change the
        // array.
        items = collection.arr->data;
    } else if (VbObject *o = VbObject::from(collection)) {
        if (!o->enumerate(items)) raise(ErrNotCollection);
    } else if (collection.isObject() && !collection.obj) {
        raise(ErrObjectNotSet);
    } else {
        raise(ErrNotCollection);
    }
    Value &var = createVariable(*s.target, f);
    for (Value &item : items) {
        assignValue(var, std::move(item));
        step();
        const Flow flow = execBlock(s.body, f);
        if (flow == Flow::ExitFor) break;
        if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
}

// Serves both While...Wend and the forms of Do. Exit Do ends only a Do loop; inside a While it
// passes through to the enclosing Do.
Interp::Flow Interp::execLoop(const Stmt &s, Frame &f)
{
    const LoopTest test = s.kind == StmtKind::While ? LoopTest::PreWhile : s.test;
    for (;;) {
        step();
        if (test == LoopTest::PreWhile && !evalCondition(*s.target, f)) break;
        if (test == LoopTest::PreUntil && evalCondition(*s.target, f)) break;
        const Flow flow = execBlock(s.body, f);
        if (flow == Flow::ExitDo && s.kind == StmtKind::Do) break;
        if (flow != Flow::Normal) return flow;
        if (test == LoopTest::PostWhile && !evalCondition(*s.target, f)) break;
        if (test == LoopTest::PostUntil && evalCondition(*s.target, f)) break;
    }
    return Flow::Normal;
}

// Evaluates array sizes for Dim and ReDim from left to right. A missing size is a subscript error,
// and Null is an invalid call.
std::vector<std::int32_t> Interp::bounds(const std::vector<ExprPtr> &exprs, Frame &f)
{
    std::vector<std::int32_t> out;
    out.reserve(exprs.size());
    for (const ExprPtr &x : exprs) {
        if (!x) raise(ErrSubscript);
        const Value bound = evalValue(*x, f);
        if (bound.isNull()) raise(ErrInvalidCall); // a size, not a number in an expression
        out.push_back(toLong(bound));
    }
    return out;
}

Subscripts Interp::subscripts(const std::vector<ExprPtr> &exprs, Frame &f)
{
    Subscripts out;
    // Checked before the loop, because the subscripts go into a fixed array of kMax entries
    // without a further test.
    if (exprs.size() > Subscripts::kMax) raise(ErrSubscript);
    for (const ExprPtr &x : exprs) {
        if (!x) raise(ErrSubscript);
        out.at[out.count++] = toLong(evalValue(*x, f));
    }
    return out;
}

// Takes only the first `count` arguments, so a caller storing an element can leave out the new
// value, which comes last.
Subscripts Interp::subscripts(Args &args, size_t count)
{
    Subscripts out;
    if (count > Subscripts::kMax) raise(ErrSubscript);
    for (size_t i = 0; i < count; ++i) out.at[out.count++] = toLong(defaultValue(args[i].get()));
    return out;
}

// Finds or makes the variable in the frame's own scope and leaves an existing value alone. In a
// procedure, a name the parser gave a slot uses that slot; other names go to the implicit
// variables of this one call.
Value *Interp::declareVariable(const std::string &key, Frame &f)
{
    if (f.proc) {
        auto it = f.proc->locals.find(key);
        if (it != f.proc->locals.end()) return f.refs[size_t(it->second)];
        return &f.implicit[key];
    }
    std::unique_ptr<GlobalVar> &g = globals_[key];
    if (!g) g = std::make_unique<GlobalVar>();
    return &g->value;
}

void Interp::execDim(const Stmt &s, Frame &f)
{
    for (const DimItem &item : s.items) {
        Value *v = declareVariable(item.key, f);
        // The variable already exists by now, as declareProgram made it, so running a plain Dim
        // does not reset it. An array Dim makes a new array each time it is reached.
        if (!item.isArray) continue;
        auto a = std::make_shared<Array>();
        // "Dim a()" has no bounds and stays resizable with no elements yet, while "Dim a(5)" is
        // fixed and refuses ReDim.
        if (!item.bounds.empty()) {
            a->redim(bounds(item.bounds, f), false);
            a->fixed = true;
        }
        *v = Value::array(std::move(a));
    }
}

void Interp::execReDim(const Stmt &s, Frame &f)
{
    for (const DimItem &item : s.items) {
        // A name made up for the lookup. lookupVariable stores what it finds in the expression,
        // and here that binding is thrown away with it.
        Expr ident;
        ident.kind = ExprKind::Ident;
        ident.key = item.key;
        ident.name = item.name;
        Value *v = lookupVariable(ident, f);
        if (!v) v = declareVariable(item.key, f);
        // A fixed array is refused as fixed: a new array in its place before its bounds are
        // read, a resize in place (Preserve) once they are, so a bad bound is told first there.
        const bool fixed = v->isArray() && v->arr->fixed;
        if (fixed && !s.preserve) raise(ErrArrayLocked);
        const std::vector<std::int32_t> newBounds = bounds(item.bounds, f);
        if (fixed) raise(ErrArrayLocked);
        if (!v->isArray() || !s.preserve) {
            // A locked array has an element lent to a ByRef parameter (see buildArgs), so it must
            // not be replaced before that call ends.
            if (v->isArray() && v->arr->locks) raise(ErrArrayLocked);
            auto a = std::make_shared<Array>();
            a->redim(newBounds, false);
            *v = Value::array(std::move(a));
        } else {
            v->arr->redim(newBounds, true);
        }
    }
}

void Interp::execErase(const Stmt &s, Frame &f)
{
    for (const DimItem &item : s.items) {
        Expr ident;
        ident.kind = ExprKind::Ident;
        ident.key = item.key;
        ident.name = item.name;
        Value *v = lookupVariable(ident, f);
        if (!v || !v->isArray()) raise(ErrTypeMismatch, item.name);
        if (v->arr->locks) raise(ErrArrayLocked);
        if (v->arr->fixed) {
            // Erasing a fixed array keeps its size and sets each element to Empty. A dynamic array
            // loses its elements and needs a ReDim before it is used again.
            for (Value &e : v->arr->data) e = Value();
        } else {
            *v = Value::array(std::make_shared<Array>());
        }
    }
}

void Interp::execConst(const Stmt &s, Frame &f)
{
    for (const DimItem &item : s.items) defineConstant(item, f);
}

void Interp::defineConstant(const DimItem &item, Frame &f)
{
    Value v = evalValue(*item.value, f);
    if (f.proc) {
        assignValue(*declareVariable(item.key, f), std::move(v));
        return;
    }
    // Writes to the global directly: createVariable would refuse a name already marked constant,
    // and this runs twice for the same Const, once at declaration and once at the statement.
    std::unique_ptr<GlobalVar> &g = globals_[item.key];
    if (!g) g = std::make_unique<GlobalVar>();
    assignValue(g->value, std::move(v));
    g->isConst = true;
}

void Interp::execCallStatement(const Expr &target, Frame &f)
{
    switch (target.kind) {
    case ExprKind::Ident: {
        Args none;
        if (const Value *v = lookupVariable(target, f)) {
            // An object alone calls its default member (GetRef's reference calls its
            // procedure); any other variable named alone does nothing.
            if (v->isObject() && v->obj) callMember(*v, target.name, "", DISPATCH_METHOD, none, false);
            return;
        }
        callName(target, f, none, DISPATCH_METHOD, false, false);
        return;
    }
    case ExprKind::Member: {
        const Value o = objectOf(target, f);
        Args none;
        callMemberOf(target, o, DISPATCH_METHOD, none, false);
        return;
    }
    case ExprKind::Call:
        evalCall(target, f, DISPATCH_METHOD, false);
        return;
    default:
        eval(target, f);
    }
}

// "s = s & a & b": appends to the variable's text instead of copying it, when the parts are
// literals and variables (whose reading changes nothing) and the variable holds text.
bool Interp::appendInPlace(const Stmt &s, Frame &f)
{
    const Expr &target = *s.target;
    if (target.kind != ExprKind::Ident) return false;
    constexpr size_t kMaxParts = 16;
    const Expr *parts[kMaxParts];
    size_t count = 0;
    const Expr *e = s.value.get();
    while (e->kind == ExprKind::Binary && e->op == BinaryOp::Concat) {
        // A chain longer than the parts table is left to the ordinary evaluation.
        if (count == kMaxParts) return false;
        parts[count++] = e->right.get();
        e = e->left.get();
    }
    // The leftmost part must be the target itself. In s = s & "a" & b the walk down the left side
    // stores b, then "a", and ends at s.
    if (e->kind != ExprKind::Ident || e->key != target.key) return false;
    Value *slot = lookupVariable(target, f);
    // A constant is declined here so that assign raises its error. The bound field can be trusted
    // only after lookupVariable has filled it in.
    if (!slot || !slot->isString() || (target.bound == Expr::Bound::Global && target.global->isConst)) return false;
    std::string tail;
    while (count > 0) {
        // The parts were stored from right to left, so taking them from the end restores the
        // written order.
        const Expr &part = *parts[--count];
        const Value *v = part.kind == ExprKind::Literal ? &part.literal
                         : part.kind == ExprKind::Ident ? lookupVariable(part, f)
                                                         : nullptr;
        // Nothing has been changed up to here, so a part that is a call, an object or an array can
        // still send the statement to the ordinary path.
        if (!v || v->isObject() || v->isArray()) return false;
        if (v->isString()) tail += v->s;
        else tail += toText(*v);
    }
    if (slot->s.size() + tail.size() > kMaxStringLength) raise(ErrOutOfStringSpace);
    // The tail is built in full before the append, so s = s & s reads the old text: "ab" becomes
    // "abab".
    slot->s += tail;
    charge(*slot);
    return true;
}

// Stores a value in a variable, an array element or a property. For property calls the new value
// goes last, after any subscripts, which is where invoke and hostCall look for it.
void Interp::assign(const Expr &target, Value v, bool isSet, Frame &f)
{
    // Set with Nothing passes, since that is an object value with no object in it; a number or
    // text raises "Object required".
    if (isSet && !v.isObject()) raise(ErrObjectRequired);
    const WORD putFlags = isSet ? WORD(DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF) : DISPATCH_PROPERTYPUT;
    switch (target.kind) {
    case ExprKind::Ident: {
        if (Value *slot = lookupVariable(target, f)) {
            if (target.bound == Expr::Bound::Global && target.global->isConst) raise(ErrIllegalAssignment, target.name);
            assignValue(*slot, std::move(v));
            return;
        }
        // Inside a class a bare name may be a property, which lookupVariable does not return.
        // Fields were already handled above as variables.
        if (f.me) {
            auto it = f.me->def().members.find(target.key);
            if (it != f.me->def().members.end() && it->second.field < 0) {
                Args args;
                args.emplace_back(std::move(v));
                f.me->invoke(*this, target.key, target.name, putFlags, args, nullptr);
                return;
            }
        }
        // A name that means a procedure, a host object or a built-in constant must not quietly
        // become a new variable that hides it.
        if (procs_.count(target.key) || namedItems_.count(target.key) || findConstant(target.key))
            raise(ErrIllegalAssignment, target.name);
        assignValue(createVariable(target, f), std::move(v));
        return;
    }
    case ExprKind::Member: {
        const Value o = objectOf(target, f);
        Args args;
        args.emplace_back(std::move(v));
        callMemberOf(target, o, putFlags, args, false);
        return;
    }
    case ExprKind::Call: {
        const Expr &callee = *target.left;
        if (callee.kind == ExprKind::Member) {
            const Value o = objectOf(callee, f);
            Args args = buildArgs(target.args, f);
            args.emplace_back(std::move(v));
            callMemberOf(callee, o, putFlags, args, false);
            return;
        }
        if (callee.kind == ExprKind::Ident) {
            Value *slot = lookupVariable(callee, f);
            if (slot && slot->isArray()) {
                // The subscripts first: their expressions may change the variable.
                const Subscripts at = subscripts(target.args, f);
                if (!slot->isArray()) raise(ErrTypeMismatch, callee.name);
                assignValue(slot->arr->at(at), std::move(v));
                return;
            }
            // "d(key) = v" on an object puts to its default member, with the subscripts as
            // arguments.
            if (slot && slot->isObject()) {
                Args args = buildArgs(target.args, f);
                args.emplace_back(std::move(v));
                callMember(*slot, "", "", putFlags, args, false);
                return;
            }
            // Inside a class "Item(k) = v" reaches the class's own property, but only when no
            // variable has that name.
            if (!slot && f.me && f.me->def().members.count(callee.key)) {
                Args args = buildArgs(target.args, f);
                args.emplace_back(std::move(v));
                f.me->invoke(*this, callee.key, callee.name, putFlags, args, nullptr);
                return;
            }
            raise(ErrTypeMismatch, callee.name);
        }
        raise(ErrIllegalAssignment);
    }
    default:
        raise(ErrIllegalAssignment);
    }
}

// ---- names ------------------------------------------------------------------------------

Value *Interp::lookupVariable(const Expr &e, Frame &f)
{
    // The first lookup stores its result in the expression, so later runs skip the maps. This
    // holds because an expression belongs to one procedure or class, where slots do not change,
    // and because a global stays at its address. Implicit variables are not stored, since each
    // call has its own.
    switch (e.bound) {
    case Expr::Bound::Local: return f.refs[size_t(e.slot)];
    case Expr::Bound::Field: return &f.me->fields[size_t(e.slot)];
    case Expr::Bound::Global: return &e.global->value;
    case Expr::Bound::No: break;
    }
    // The order is locals, implicit variables, members of the class, then globals, so an inner
    // name hides an outer one.
    if (f.proc) {
        auto it = f.proc->locals.find(e.key);
        if (it != f.proc->locals.end()) {
            e.bound = Expr::Bound::Local;
            e.slot = it->second;
            return f.refs[size_t(e.slot)];
        }
        auto imp = f.implicit.find(e.key);
        if (imp != f.implicit.end()) return &imp->second;
    }
    if (f.me) {
        auto it = f.me->def().members.find(e.key);
        if (it != f.me->def().members.end()) {
            // Null is returned without a look at the globals: the member hides a global of the
            // same name, and callers go on to call it.
            if (it->second.field < 0) return nullptr; // a method or property of the class
            e.bound = Expr::Bound::Field;
            e.slot = it->second.field;
            return &f.me->fields[size_t(e.slot)];
        }
    }
    auto g = globals_.find(e.key);
    if (g != globals_.end()) {
        e.bound = Expr::Bound::Global;
        e.global = g->second.get();
        return &e.global->value;
    }
    return nullptr;
}

// Finds the variable an assignment or loop writes to, or makes it. Constants are refused, and
// under Option Explicit so is an undeclared name.
Value &Interp::createVariable(const Expr &e, Frame &f)
{
    if (Value *v = lookupVariable(e, f)) {
        if (e.bound == Expr::Bound::Global && e.global->isConst) raise(ErrIllegalAssignment, e.name);
        return *v;
    }
    if (f.optionExplicit) raise(ErrUndefinedVariable, e.name);
    return *declareVariable(e.key, f);
}

Value Interp::readIdent(const Expr &e, Frame &f)
{
    if (Value *v = lookupVariable(e, f)) {
        charge(*v);
        return *v;
    }
    Args none;
    return callName(e, f, none, DISPATCH_METHOD | DISPATCH_PROPERTYGET, true, true);
}

// The first object that knows the name wins. The object is returned without a reference of its
// own; memberItems_ keeps it alive.
bool Interp::memberOfNamedItems(const std::string &name, IDispatch **object)
{
    if (memberItems_.empty()) return false;
    std::u16string wide = cp1251::toUtf16(name);
    OLECHAR *names[1] = {wide.data()};
    for (const ComPtr<IDispatch> &item : memberItems_) {
        DISPID id = DISPID_UNKNOWN;
        if (SUCCEEDED(item->GetIDsOfNames(kNullIid, names, 1, 0, &id)) && id != DISPID_UNKNOWN) {
            *object = item.get();
            return true;
        }
    }
    return false;
}

// Resolves a name that is no variable: members of the running class, script procedures, named host
// objects, members of host objects, built-in functions, built-in constants. A script procedure
// therefore hides a built-in of the same name. `bare` marks a name read without arguments, which
// gives the host object itself or, without Option Explicit, Empty when unknown.
Value Interp::callName(const Expr &e, Frame &f, Args &args, WORD flags, bool wantResult, bool bare)
{
    if (f.me) {
        auto it = f.me->def().members.find(e.key);
        if (it != f.me->def().members.end() && it->second.field < 0) {
            Value r;
            // The method may drop the last outside reference to its own instance; this one keeps
            // it alive until the call is over.
            ComPtr<IDispatch> hold(f.me);
            f.me->invoke(*this, e.key, e.name, flags, args, wantResult ? &r : nullptr);
            return r;
        }
    }
    auto p = procs_.find(e.key);
    if (p != procs_.end()) {
        const ProcPtr proc = p->second;
        return callProcedure(proc, nullptr, args);
    }
    auto item = namedItems_.find(e.key);
    if (item != namedItems_.end()) {
        Value o = Value::object(item->second);
        if (bare) return o;
        return callMember(o, "", "", flags, args, wantResult);
    }
    IDispatch *owner = nullptr;
    if (memberOfNamedItems(e.name, &owner)) {
        const Value o = Value::object(owner);
        return callMember(o, e.name, e.key, bare ? WORD(DISPATCH_PROPERTYGET) : flags, args, wantResult);
    }
    if (const Builtin *b = findBuiltin(e.key)) {
        if (int(args.size()) < b->minArgs || int(args.size()) > b->maxArgs) raise(ErrWrongArgs, e.name);
        std::vector<Value> values;
        values.reserve(args.size());
        for (Arg &a : args) {
            // Most values are reduced to their default value first, as "CStr(obj)" needs; a
            // built-in with rawArgs gets the objects themselves.
            values.push_back(b->rawArgs ? a.get() : defaultValue(a.get()));
            charge(values.back());
        }
        Value r = b->fn(*this, values);
        // Tested after the function has run, so wrong arguments are reported before the wrong kind
        // of call.
        if (b->valueOnly && !wantResult) raise(ErrUnsupportedType); // "Call CInt(x)"
        return r;
    }
    if (const Value *c = findConstant(e.key)) {
        if (!args.empty()) raise(ErrTypeMismatch, e.name);
        return *c;
    }
    if (bare) {
        if (f.optionExplicit) raise(ErrUndefinedVariable, e.name);
        return Value();
    }
    raise(ErrTypeMismatch, e.name);
}

// ---- expressions ------------------------------------------------------------------------

Value Interp::eval(const Expr &e, Frame &f)
{
    switch (e.kind) {
    case ExprKind::Literal: return e.literal;
    case ExprKind::Ident: return readIdent(e, f);
    case ExprKind::Paren: {
        checkStack();
        return eval(*e.left, f);
    }
    case ExprKind::Member: {
        const Value o = objectOf(e, f);
        Args none;
        return callMemberOf(e, o, DISPATCH_PROPERTYGET, none, true);
    }
    case ExprKind::Call: return evalCall(e, f, DISPATCH_METHOD | DISPATCH_PROPERTYGET, true);
    // Outside a class, Me is the global scope object.
    case ExprKind::Me: return Value::object(f.me ? static_cast<IDispatch *>(f.me) : globalScope_.get());
    case ExprKind::New: return newInstance(e);
    case ExprKind::Negate: {
        checkStack();
        return negate(evalValue(*e.left, f));
    }
    case ExprKind::Not: {
        checkStack();
        return logicalNot(evalValue(*e.left, f));
    }
    case ExprKind::Binary: return evalBinary(e, f);
    }
    return Value();
}

Value Interp::evalBinary(const Expr &e, Frame &f)
{
    checkStack();
    if (e.op == BinaryOp::Is) {
        const Value a = eval(*e.left, f), b = eval(*e.right, f);
        if (!a.isObject() || !b.isObject()) raise(ErrObjectRequired);
        // COM promises one IUnknown pointer per object, whatever interface is asked, so that is
        // what gets compared. The reference is released at once; the pointer stays valid because a
        // and b still hold the objects. Nothing gives null, so "Nothing Is Nothing" is True.
        auto identity = [](const Value &v) -> IUnknown * {
            if (!v.obj) return nullptr;
            IUnknown *u = nullptr;
            if (FAILED(v.obj->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&u))) || !u) return v.obj.get();
            u->Release();
            return u;
        };
        return Value::boolean(identity(a) == identity(b));
    }
    // Both sides are evaluated whatever the operator. And and Or do not stop early, so the right
    // side's calls run even when the left side decides the result.
    const Value a = evalValue(*e.left, f);
    const Value b = evalValue(*e.right, f);
    charge(a);
    charge(b);
    switch (e.op) {
    case BinaryOp::Add: case BinaryOp::Sub: case BinaryOp::Mul: case BinaryOp::Div:
    case BinaryOp::IntDiv: case BinaryOp::Mod: case BinaryOp::Pow:
        return arithmetic(e.op, a, b);
    case BinaryOp::Concat: {
        if (a.isString() && b.isString() && a.s.size() + b.s.size() > kMaxStringLength) raise(ErrOutOfStringSpace);
        return concat(a, b);
    }
    case BinaryOp::Eq: case BinaryOp::Ne: case BinaryOp::Lt: case BinaryOp::Gt:
    case BinaryOp::Le: case BinaryOp::Ge:
        return comparison(e.op, a, b, e.literalSide);
    default:
        return logical(e.op, a, b);
    }
}

// The object before the dot, or that of the innermost With for a name that starts with a dot.
Value Interp::objectOf(const Expr &member, Frame &f)
{
    if (member.left) return eval(*member.left, f);
    if (f.with.empty()) raise(ErrObjectRequired);
    return f.with.back();
}

Value Interp::callMemberOf(const Expr &member, const Value &object, WORD flags, Args &args, bool wantResult)
{
    // "Object required" names the variable that holds no object, as the Windows engine does
    // ("WScript.Echo" without a WScript names 'WScript'), not the member.
    if (!object.isObject() && member.left && member.left->kind == ExprKind::Ident)
        raise(ErrObjectRequired, member.left->name);
    return callMember(object, member.name, member.key, flags, args, wantResult);
}

// Prepares arguments before it is known whether the parameters are ByRef. Variables and array
// elements are passed as references and other expressions as temporaries. An argument in
// parentheses is a temporary too, so "f (x)" cannot change x.
Args Interp::buildArgs(const std::vector<ExprPtr> &exprs, Frame &f)
{
    Args args;
    args.reserve(exprs.size());
    for (const ExprPtr &x : exprs) {
        Arg a;
        // A left-out argument, as in f(1, , 3), keeps its place in the list as an empty Arg.
        if (!x) {
            args.push_back(std::move(a));
            continue;
        }
        if (x->kind == ExprKind::Ident) {
            if (Value *v = lookupVariable(*x, f)) {
                a.ref = v;
                args.push_back(std::move(a));
                continue;
            }
        } else if (x->kind == ExprKind::Call && x->left->kind == ExprKind::Ident) {
            Value *v = lookupVariable(*x->left, f);
            if (v && v->isArray()) {
                const Subscripts at = subscripts(x->args, f);
                // A function called in a subscript may have put something else into the variable,
                // so its type is tested again before use.
                if (!v->isArray()) raise(ErrTypeMismatch, x->left->name);
                std::shared_ptr<Array> arr = v->arr;
                a.ref = &arr->at(at);
                // The reference points into the array's storage. While the lock stands, Erase and
                // a plain ReDim refuse the array, and the shared pointer keeps the storage alive
                // even if the variable is given another value.
                ++arr->locks;
                a.lock = std::move(arr);
                args.push_back(std::move(a));
                continue;
            }
        }
        a.temp = eval(*x, f);
        args.push_back(std::move(a));
    }
    return args;
}

Value Interp::applyArguments(const Value &target, WORD flags, Args &args, const std::string &name)
{
    if (target.isArray()) return target.arr->at(subscripts(args, args.size()));
    if (target.isObject()) return callMember(target, "", "", flags, args, true);
    raise(ErrTypeMismatch, name);
}

Value Interp::indexOrDefault(const Value &target, const Expr &call, Frame &f, WORD flags, const std::string &name)
{
    if (target.isArray()) {
        // Holds the array while the subscripts are evaluated, as a function called there may
        // replace it.
        const std::shared_ptr<Array> a = target.arr;
        return a->at(subscripts(call.args, f));
    }
    if (target.isObject()) {
        Args args = buildArgs(call.args, f);
        return callMember(target, "", "", flags, args, true);
    }
    raise(ErrTypeMismatch, name);
}

Value Interp::evalCall(const Expr &e, Frame &f, WORD flags, bool wantResult)
{
    checkStack();
    const Expr &callee = *e.left;
    if (callee.kind == ExprKind::Ident) {
        Value *v = lookupVariable(callee, f);
        // Inside a function its own name is its result; with arguments it calls itself.
        const bool ownResult = v && callee.bound == Expr::Bound::Local && f.proc && callee.slot == f.proc->resultSlot;
        if (v && !ownResult) {
            // Taken before the arguments are evaluated, so an argument that assigns to the
            // variable does not change what is indexed.
            const Value target = *v;
            return indexOrDefault(target, e, f, flags, callee.name);
        }
        Args args = buildArgs(e.args, f);
        if (ownResult) {
            auto p = procs_.find(callee.key);
            // This makes recursion work: in "Fact = n * Fact(n - 1)" the name on the right finds
            // the result variable, but its arguments show that a call is meant. A class method is
            // not the one in procs_ and goes through its instance below.
            if (p != procs_.end() && p->second.get() == f.proc) {
                const ProcPtr proc = p->second;
                return callProcedure(proc, nullptr, args);
            }
            if (f.me) {
                Value r;
                ComPtr<IDispatch> hold(f.me);
                f.me->invoke(*this, callee.key, callee.name, flags, args, &r);
                return r;
            }
        }
        return callName(callee, f, args, flags, wantResult, false);
    }
    if (callee.kind == ExprKind::Member) {
        const Value o = objectOf(callee, f);
        Args args = buildArgs(e.args, f);
        return callMemberOf(callee, o, flags, args, wantResult);
    }
    const Value target = eval(callee, f);
    return indexOrDefault(target, e, f, flags, callee.name);
}

Value Interp::newInstance(const Expr &e)
{
    // Tested before the script's classes, so New RegExp gives the built-in object even if a script
    // declares a class of that name.
    if (e.key == "regexp") return Value::object(makeRegExp());
    auto it = classes_.find(e.key);
    if (it == classes_.end()) raise(ErrCannotCreate, e.name);
    auto *instance = new ClassInstance(it->second, link_);
    // From here on v owns the instance, so an error in a bound or in Class_Initialize releases it.
    Value v = Value::object(ComPtr<IDispatch>::adopt(instance));
    for (size_t i = 0; i < it->second->fields.size(); ++i) {
        const ClassField &field = it->second->fields[i];
        if (!field.isArray) continue;
        auto a = std::make_shared<Array>();
        if (!field.bounds.empty()) {
            std::vector<std::int32_t> bounds;
            // Field sizes are evaluated in the global frame, as no code of the instance is running
            // yet.
            for (const ExprPtr &b : field.bounds) bounds.push_back(toLong(evalValue(*b, globalFrame_)));
            a->redim(bounds, false);
            a->fixed = true;
        }
        instance->fields[i] = Value::array(std::move(a));
    }
    // Class_Initialize runs last, when the array fields already exist and can be used in it.
    if (it->second->initialize) {
        Args none;
        callProcedure(it->second->initialize, instance, none);
    }
    return v;
}

// Reduces an object to the value of its default member and leaves other values as they are.
// Nothing raises "Object not set", and a default member that gives another object is an error
// rather than a further step.
Value Interp::defaultValue(Value v)
{
    if (!v.isObject()) return v;
    if (!v.obj) raise(ErrObjectNotSet);
    Args none;
    Value r = callMember(v, "", "", DISPATCH_PROPERTYGET, none, true);
    if (r.isObject()) raise(ErrWrongArgs);
    return r;
}

// ---- calls ------------------------------------------------------------------------------

Value Interp::callProcedure(const ProcPtr &proc, ClassInstance *me, Args &args)
{
    checkStack();
    step();
    if (args.size() != proc->params.size()) raise(ErrWrongArgs, proc->name);
    Frame nf;
    nf.proc = proc.get();
    nf.me = me;
    nf.optionExplicit = proc->optionExplicit;
    const size_t count = proc->locals.size();
    nf.own.resize(count);
    nf.refs.resize(count);
    // own must not be resized after this, as refs points into it.
    for (size_t i = 0; i < count; ++i) nf.refs[i] = &nf.own[i];
    for (size_t i = 0; i < proc->params.size(); ++i) {
        Arg &a = args[i];
        // A ByRef parameter given a variable uses the caller's storage directly, so writes show
        // there at once. A temporary, or any ByVal parameter, is assigned to the frame's own slot.
        if (!proc->params[i].byVal && a.ref) nf.refs[i] = a.ref;
        else assignValue(nf.own[i], a.get());
    }
    // Declared before the push, so on the way out the frame is popped first and the instance
    // released after. A Class_Terminate set off by that release then runs without this dead frame
    // on the stack.
    ComPtr<IDispatch> hold(static_cast<IDispatch *>(me));
    FramePush push(frames_, &nf);
    for (const DimItem *constant : proc->constants) defineConstant(*constant, nf);
    execBlock(proc->body, nf);
    // A Sub has no result slot and gives Empty. A function that never assigned its name gives the
    // value its slot began with.
    if (proc->resultSlot >= 0) return std::move(nf.own[size_t(proc->resultSlot)]);
    return Value();
}

Value Interp::callMember(const Value &object, const std::string &name, const std::string &key, WORD flags,
                         Args &args, bool wantResult)
{
    if (!object.isObject()) raise(ErrObjectRequired, name);
    if (!object.obj) raise(ErrObjectNotSet);
    step();
    // The call may clear the variable the object came from, so the object is held until the call
    // returns.
    const ComPtr<IDispatch> hold = object.obj;
    // The interpreter's own objects take Values directly and can write to ByRef arguments; others
    // go through VARIANTs in hostCall.
    if (VbObject *o = dynamic_cast<VbObject *>(hold.get())) {
        Value r;
        o->invoke(*this, key, name, flags, args, wantResult ? &r : nullptr);
        return r;
    }
    return hostCall(hold.get(), name, flags, args, wantResult);
}

namespace {

// The script error a failed host call raises.
[[noreturn]] void raiseHostError(HRESULT hr, EXCEPINFO &ex, const std::string &name)
{
    VbError e;
    // The texts are copied before their strings are freed, as the caller of Invoke owns those
    // strings.
    e.description = cp1251::fromUtf16(BstrView(ex.bstrDescription));
    e.source = cp1251::fromUtf16(BstrView(ex.bstrSource));
    e.helpFile = cp1251::fromUtf16(BstrView(ex.bstrHelpFile));
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrSource);
    SysFreeString(ex.bstrHelpFile);
    // Any failure other than an exception is reported by its number with the standard text. The
    // member is named only for "no such member"; with other codes the name would not be the cause.
    if (hr != DISP_E_EXCEPTION) raise(errorNumberOf(hr), errorNumberOf(hr) == ErrNoMember ? name : std::string());
    // For example, scode 0x800A01B6 gives the script error 438. Without an scode the wCode counts,
    // and with neither the HRESULT itself.
    e.number = errorNumberOf(ex.scode ? ex.scode : ex.wCode ? ex.wCode : hr); // a bare exception keeps its code
    if (e.description.empty()) e.description = errorText(e.number);
    if (e.source.empty()) e.source = kRuntimeSource;
    e.helpContext = std::int32_t(ex.dwHelpContext);
    throw e;
}

} // namespace

// Calls a COM object of the host: looks up the member, converts the arguments, invokes it and
// converts the result or raises the error. An empty name means the default member, DISPID_VALUE.
Value Interp::hostCall(IDispatch *object, const std::string &name, WORD flags, Args &args, bool wantResult)
{
    DISPID id = DISPID_VALUE;
    if (!name.empty()) {
        std::u16string wide = cp1251::toUtf16(name);
        OLECHAR *names[1] = {wide.data()};
        if (FAILED(object->GetIDsOfNames(kNullIid, names, 1, 0, &id))) raise(ErrNoMember, name);
    }
    // Arguments go by value, last first; write-backs into them are dropped.
    std::vector<VARIANT> variants(args.size());
    // Clears the arguments on every way out. Entries not yet converted are still zeroed, which is
    // VT_EMPTY, so a conversion that fails halfway is cleaned up too.
    struct ClearAll {
        std::vector<VARIANT> &v;
        ~ClearAll()
        {
            for (VARIANT &x : v) VariantClear(&x);
        }
    } clearAll{variants};
    // For arguments a, b, c the array holds c, b, a, as COM wants them. In an assignment the new
    // value is last in args and so lands at index 0, where the named DISPID_PROPERTYPUT argument
    // is expected.
    for (size_t i = 0; i < args.size(); ++i)
        if (!toVariant(args[i].get(), &variants[args.size() - 1 - i])) raise(ErrTypeMismatch, name);
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = variants.empty() ? nullptr : variants.data();
    params.cArgs = UINT(variants.size());
    const bool isPut = isPutCall(flags);
    if (isPut) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    EXCEPINFO ex;
    UINT argErr = 0;
    // Assignments and call statements give the host no result slot.
    const HRESULT hr = object->Invoke(id, kNullIid, 0, flags, &params, isPut || !wantResult ? nullptr : &result, &ex, &argErr);
    if (FAILED(hr)) {
        VariantClear(&result);
        raiseHostError(hr, ex, name);
    }
    Value out;
    try {
        out = fromVariant(result, true);
    } catch (...) {
        VariantClear(&result);
        throw;
    }
    VariantClear(&result);
    return out;
}

// ---- class instances --------------------------------------------------------------------

ClassInstance::ClassInstance(ClassPtr def, std::shared_ptr<InterpLink> link)
    : fields(def->fields.size()), def_(std::move(def)), link_(std::move(link))
{
}

// Called when the last reference is gone. The first instance to die sets up a queue and works
// through it; instances released by that work only add themselves and return. For a linked list of
// 100000 nodes the stack depth stays the same as for two.
void ClassInstance::lastReleased()
{
    // Instances that die while another one dies (a long chain of them) wait in a queue, so
    // the release does not recurse once per link.
    thread_local std::vector<ClassInstance *> *dying = nullptr;
    if (dying) {
        dying->push_back(this);
        return;
    }
    std::vector<ClassInstance *> queue{this};
    dying = &queue;
    while (!queue.empty()) {
        // Taken off the queue before it is terminated, since terminate can add further instances
        // and deletes this one.
        ClassInstance *next = queue.back();
        queue.pop_back();
        next->terminate();
    }
    dying = nullptr;
}

// Runs Class_Terminate if there is one and the interpreter still exists, then deletes the
// instance. Nothing may touch the instance after this returns.
void ClassInstance::terminate()
{
    Interp *ip = link_->interp;
    if (ip && def_->terminate) {
        // Without this reference the holds taken during the call would bring the count back to
        // zero and start the release again.
        refs_ = 1; // alive while Class_Terminate runs; Me may be used there
        try {
            // A release can happen when no script is running, so the limits must be set up here;
            // inside a run this entry is a nested one and changes none of them.
            Interp::Entry entry(*ip);
            Args none;
            ip->callProcedure(def_->terminate, this, none);
        } catch (...) {
            // errors of Class_Terminate are dropped, as VBScript drops them
        }
        if (--refs_ > 0) return; // Class_Terminate kept a reference: the object lives on
    }
    delete this;
}

// Reads, writes or calls a member. An empty key means the default member, and a class without one
// raises "no such member". Fields are handled here directly; methods and properties go to
// callProcedure.
void ClassInstance::invoke(Interp &ip, const std::string &keyIn, const std::string &nameIn, WORD flags, Args &args,
                           Value *result)
{
    const std::string &key = keyIn.empty() ? def_->defaultKey : keyIn;
    const std::string &name = keyIn.empty() ? def_->defaultKey : nameIn;
    auto it = def_->members.find(key);
    if (key.empty() || it == def_->members.end()) raise(ErrNoMember, name);
    const ClassMember &m = it->second;
    // Inside means that code of this very instance is on top of the frame stack; another instance
    // of the same class counts as outside. To outsiders a private member looks as if it did not
    // exist.
    const bool inside = ip.currentMe() == this;
    const bool isPublic = m.field >= 0 ? def_->fields[size_t(m.field)].isPublic : m.isPublic();
    if (!isPublic && !inside) raise(ErrNoMember, name);
    const bool isPut = isPutCall(flags);
    if (m.field >= 0) {
        Value &field = fields[size_t(m.field)];
        if (isPut) {
            if (args.empty()) raise(ErrWrongArgs, name);
            Value v = args.back().get();
            if (args.size() == 1) {
                assignValue(field, std::move(v));
                return;
            }
            if (!field.isArray()) raise(ErrTypeMismatch, name);
            // For "o.Grid(1, 2) = 5" the arguments are 1, 2, 5: the first two are subscripts and
            // the last is the value.
            const Subscripts at = ip.subscripts(args, args.size() - 1);
            assignValue(field.arr->at(at), std::move(v));
            return;
        }
        if (args.empty()) {
            setResult(result, field);
            return;
        }
        if (field.isArray()) {
            setResult(result, field.arr->at(ip.subscripts(args, args.size())));
            return;
        }
        // "o.Items(k)", with a field that holds an object, passes the arguments on to that
        // object's default member.
        if (field.isObject()) {
            setResult(result, ip.callMember(field, "", "", flags, args, result != nullptr));
            return;
        }
        raise(ErrTypeMismatch, name);
    }
    ProcPtr proc;
    if (isPut) {
        // A Set assignment takes Property Set when the class has one and Property Let otherwise; a
        // plain assignment looks only at Property Let.
        proc = hasFlag(flags, DISPATCH_PROPERTYPUTREF) && m.set ? m.set : m.let;
        if (!proc && hasFlag(flags, DISPATCH_PROPERTYPUTREF)) proc = m.set;
    } else {
        proc = m.method ? m.method : m.get;
    }
    // Assigning to a property that has no matching accessor is an illegal assignment. Assigning to
    // a method, or reading a property that has no Get, reports no such member.
    if (!proc) raise(isPut && !m.method ? ErrIllegalAssignment : ErrNoMember, name);
    if (!isPut && proc->params.empty() && !args.empty()) {
        // "o.Items(0)" with a parameterless Items: the arguments index its result.
        Args none;
        // The procedure runs before it is known whether its result can take arguments. If the
        // result is neither an array nor an object, the type mismatch comes after its side
        // effects.
        const Value v = ip.callProcedure(proc, this, none);
        setResult(result, ip.applyArguments(v, flags, args, name));
        return;
    }
    setResult(result, ip.callProcedure(proc, this, args));
}

} // namespace vb
