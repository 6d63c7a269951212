#include "platform/script/jscript/JScriptEngine.h"

#include "platform/script/jscript/HostBridge.h"
#include "platform/script/jscript/JScriptBuiltIns.h"
#include "platform/script/jscript/KeyedPutRewriter.h"
#include "platform/script/jscript/ScriptErrors.h"
#include "platform/memory/ReleaseNotice.h"
#include "platform/script/ScriptMemory.h"
#include "platform/text/Cp1251.h"
#include "platform/text/Numeric.h"

#include <QJSEngine>
#include <QJSValue>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace jscript {
namespace {

static_assert(kMaxCountedArguments == 3, "the proxy has counted member calls of 0 to 3 arguments");

// The proxy every host object hides behind, made with the handle's script value and kept on
// it. Its target (t) holds, under the symbol STATE, the handle (k), the handle's number (h),
// the handle's lease (l: when the collector takes the proxy, the handle goes), the names
// table (b) and the callers made for its member calls, by their number of arguments (c). The
// objects of one member table share their names table, their class (kind: the prototype of
// their targets) and, by number of arguments, the prototypes of their callers (p): the
// functions on those run a member of the handle their receiver holds, so a new object makes
// none. A names table gives each member name used so far its binding number, and each check
// name (see below) the number of arguments it asks for, as -1 - N.
// The proxy has no read trap (a trap is a script call on every read): reads go to the target,
// then to its class, then to the prototype of the classes, READS, a proxy whose trap runs the
// read for the object that asked. A read asks the bridge, which answers the value or, for a
// member the script calls, the call marker: the read then gives a function that calls the
// member. Once read, a member has a reader on the class, which asks the bridge in the same
// way. Assignments are puts; the rewritten `o.Name(keys) = v` reaches the keyed put through
// the member KEYED. A member call `o.Name(args)` first reads a check name made of CHECK, the
// count and the name (see KeyedPutRewriter.h), which every other value lacks: a host object
// answers its callers for that count, whose `Name` runs one call of the member, and keeps
// them on its target under the check name. The other traps show scripts nothing of the
// target; only the private symbol HANDLE gives the handle, to pass the object back to a host.
const char kHostProxy[] = R"js(
(function (bridge, CALL, KEYED, CHECK) {
    "use strict";
    // Looked up once: reading a method off the bridge makes a new function object each time.
    const bind = bridge.bind, get = bridge.get, call = bridge.call, put = bridge.put,
          has = bridge.has, call0 = bridge.call0, call1 = bridge.call1, call2 = bridge.call2,
          call3 = bridge.call3, put1 = bridge.put1;
    const HANDLE = Symbol();
    function toHost(v) {
        const h = typeof v === "object" && v !== null ? v[HANDLE] : undefined;
        return h === undefined ? v : h;
    }
    function hostList(list, extra) {
        const out = new Array(list.length);
        for (let i = 0; i < list.length; ++i) out[i] = toHost(list[i]);
        if (arguments.length > 1) out.push(toHost(extra));
        return out;
    }
    function fromHost(r) { return typeof r === "object" && r !== null ? wrap(r) : r; }
    function memberOf(target, name) {
        let n = target.b[name];
        if (n === undefined) n = target.b[name] = bind(target.h, name);
        return n;
    }
    // `args` holds host values already.
    function callHost(h, n, args) {
        switch (args.length) {
        case 0: return fromHost(call0(h, n));
        case 1: return fromHost(call1(h, n, args[0]));
        case 2: return fromHost(call2(h, n, args[0], args[1]));
        case 3: return fromHost(call3(h, n, args[0], args[1], args[2]));
        default: return fromHost(call(h, n, args));
        }
    }
    // The function keeps the object's target, and so its handle, while it lives.
    function method(target, n) {
        return function (...args) { return callHost(target.h, n, hostList(args)); };
    }
    function keyedPutter(target) {
        return function (name, ...keys) {
            const h = target.h, n = memberOf(target, name);
            return { set value(v) { put(h, n, hostList(keys, v)); } };
        };
    }
    // The key under which the callers a proxy gave hold their handle's number, and the one under
    // which they keep the proxy's target (and so the handle, while a call of theirs runs): no
    // script can name them. (The engine inlines no function, so the hot paths below test the
    // number in place.)
    const CALLEE = Symbol(), KEEP = Symbol();
    function notCallers() { throw new TypeError("Object expected"); }
    // The counted callers spare the call a list of its arguments, and numbers and strings
    // (what most calls pass and return) the calls of toHost and fromHost.
    function caller(n, count) {
        switch (count) {
        case 0: return function () {
            const h = this[CALLEE];
            const r = call0(h !== undefined ? h : notCallers(), n);
            return typeof r !== "object" || r === null ? r : wrap(r);
        };
        case 1: return function (a) {
            const h = this[CALLEE];
            const r = call1(h !== undefined ? h : notCallers(), n, typeof a !== "object" ? a : toHost(a));
            return typeof r !== "object" || r === null ? r : wrap(r);
        };
        case 2: return function (a, b) {
            const h = this[CALLEE];
            const r = call2(h !== undefined ? h : notCallers(), n, typeof a !== "object" ? a : toHost(a),
                            typeof b !== "object" ? b : toHost(b));
            return typeof r !== "object" || r === null ? r : wrap(r);
        };
        case 3: return function (a, b, c) {
            const h = this[CALLEE];
            const r = call3(h !== undefined ? h : notCallers(), n, typeof a !== "object" ? a : toHost(a),
                            typeof b !== "object" ? b : toHost(b), typeof c !== "object" ? c : toHost(c));
            return typeof r !== "object" || r === null ? r : wrap(r);
        };
        default: return function (...args) {
            const h = this[CALLEE];
            return callHost(h !== undefined ? h : notCallers(), n, hostList(args));
        };
        }
    }
    const STATE = Symbol();
    // A check name's number of arguments (4: any number) once its member has a caller on the
    // shared prototype for that count; -1 for a name that is no check.
    function checkCount(target, name) {
        if (!name.startsWith(CHECK)) return -1;
        const digit = name.charCodeAt(CHECK.length) - 48;
        const counted = digit >= 0 && digit <= 3;
        const count = counted ? digit : 4;
        const member = name.slice(CHECK.length + (counted ? 1 : 0));
        const proto = target.p[count] || (target.p[count] = Object.create(null));
        if (proto[member] === undefined) proto[member] = caller(memberOf(target, member), count);
        target.b[name] = -1 - count;
        return count;
    }
    // The object whose members run the calls with `count` arguments, made as the proxy first
    // calls a member with that many; frozen, so that scripts cannot change what it runs.
    function callersOf(target, count) {
        // Made whole: a store past an array's end moves its elements.
        const byCount = target.c || (target.c = [undefined, undefined, undefined, undefined, undefined]);
        let callers = byCount[count];
        if (callers === undefined) {
            callers = byCount[count] = Object.create(target.p[count]);
            callers[CALLEE] = target.h;
            callers[KEEP] = target;
            Object.freeze(callers);
        }
        return callers;
    }
    // The object answers the check from its proxy's target from then on. (An assignment
    // would reach the target's prototype.)
    function answerCheck(target, name, callers) {
        Object.defineProperty(target.t, name, { value: callers });
        return callers;
    }
    // The prototype of the classes, which are the prototypes of the proxies' targets: the reads
    // that neither answers reach this trap, with the host object that asked.
    const READS = new Proxy(Object.create(null), {
        get(_, name, receiver) {
            if (typeof name !== "string") return undefined;
            const target = receiver[STATE];
            if (target === undefined) return undefined;
            let n = target.b[name];
            if (n === undefined) {
                const count = checkCount(target, name);
                if (count >= 0) return answerCheck(target, name, callersOf(target, count));
                if (name === KEYED) return keyedPutter(target);
                n = memberOf(target, name);
            } else if (n < 0) {
                return answerCheck(target, name, callersOf(target, -1 - n));
            }
            Object.defineProperty(target.kind, name, { get: reader(n) });
            return read(target, n);
        },
    });
    function read(target, n) {
        const r = get(target.h, n);
        if (typeof r !== "object" || r === null) return r;
        return r === CALL ? method(target, n) : wrap(r);
    }
    // What reads member `n` on every object of a class once a script read it on one.
    function reader(n) {
        return function () {
            const target = this[STATE];
            return target !== undefined ? read(target, n) : undefined;
        };
    }
    // Without a prototype: a proxy looks up each trap on every access, the missing get included.
    const handler = Object.assign(Object.create(null), {
        set(holder, name, value) {
            if (typeof name === "string") {
                const target = holder[STATE];
                put1(target.h, memberOf(target, name), toHost(value));
            }
            return true;
        },
        has(holder, name) { return typeof name === "string" && has(holder[STATE].h, name); },
        deleteProperty() { return false; },
        defineProperty() { return false; },
        getOwnPropertyDescriptor() { return undefined; },
        ownKeys() { return []; },
        getPrototypeOf() { return null; },
        setPrototypeOf() { return false; },
        preventExtensions() { return false; },
    });
    // One proxy per handle, kept on the handle's script value: the bridge gives one handle per
    // live object, so the same object is the same value (===) to the script.
    const PROXY = Symbol();
    const NAMES = [];
    function namesOf(n) {
        const made = n >= 0 ? NAMES[n] : undefined;
        if (made !== undefined) return made;
        const names = { b: Object.create(null), p: [], kind: Object.create(READS) };
        if (n >= 0) NAMES[n] = names;
        return names;
    }
    // The bridge gives each new handle's value its proxy at once (see HostBridge::objectValue):
    // reading the handle's properties here would cost more than the call.
    function attach(k, h, n, lease) {
        const names = namesOf(n);
        const holder = Object.create(names.kind);
        holder[STATE] = { k: k, h: h, l: lease, b: names.b, p: names.p, kind: names.kind, c: undefined, t: holder };
        holder[HANDLE] = k;
        k[PROXY] = new Proxy(holder, handler);
    }
    function wrap(k) { return k[PROXY]; }
    function invoke(f, args) {
        try {
            return { ok: true, value: toHost(f.apply(undefined, args)) };
        } catch (e) {
            return { ok: false, error: e };
        }
    }
    // The receiver a member call keeps (see KeyedPutRewriter.h) would keep the last host object
    // called on, and what it holds, alive until the next such call: before the collector
    // runs, a host object there goes. (The host object check before a call never reads the
    // receiver back for a host object, so this may run at any time.)
    function forgetHostReceiver(global, name) {
        try {
            const r = global[name];
            if (typeof r === "object" && r !== null && r[HANDLE] !== undefined) global[name] = undefined;
        } catch (e) {
            // a script's own proxy that refuses the read keeps its place
        }
    }
    return { wrap: wrap, invoke: invoke, attach: attach, forgetHostReceiver: forgetHostReceiver };
})
)js";

// Error objects as scripts written for the Windows engine read them: `number` (the engine's
// error number in its facility, or a host's HRESULT, as a signed 32-bit value) and
// `description` (the message) beside `message`. Both are accessors on Error.prototype, so the
// engine's own errors have them too; assigning one makes it the error's own.
const char kErrorObjects[] = R"js(
(function () {
    "use strict";
    const FACILITY = 0x800A0000 | 0;
    // The engine's error kinds and the Windows engine's numbers for them.
    function engineNumber(e) {
        const m = String(e.message);
        switch (e.name) {
        case "SyntaxError": return FACILITY | 1002;                         // Syntax error
        case "ReferenceError": return FACILITY | 5009;                      // Undefined identifier
        case "TypeError":
            // A member called that the object lacks: "Object doesn't support this property or method".
            if (/^Property '[^']*' of object (?!\[null\])[\s\S]* is not a function$/.test(m)) return FACILITY | 438;
            return FACILITY | (/not a function|not callable/.test(m) ? 5002 : 5007);
        case "RangeError": return FACILITY | (/call stack/i.test(m) ? 28 : 5029);
        case "URIError": return FACILITY | (/encod/i.test(m) ? 5024 : 5025);
        default: return 0;                                                  // a script's own Error
        }
    }
    function own(target, name, value) {
        Object.defineProperty(target, name, { value: value, writable: true, configurable: true });
    }
    Object.defineProperty(Error.prototype, "number", {
        get() { return engineNumber(this); },
        set(v) { own(this, "number", v); },
        configurable: true,
    });
    Object.defineProperty(Error.prototype, "description", {
        get() { return this.message; },
        set(v) { own(this, "description", v); },
        configurable: true,
    });
})();
)js";

// The globals the rewritten code uses (see KeyedPutRewriter.h): the receiver a member call
// keeps while it asks the receiver what it is, and what the loops test: a count of passes,
// and every few thousand passes the bridge's step (the memory check-in, the program's turn).
const char kLoopCheck[] = "(--__quillpadLoopBudget > 0 || __quillpadLoopStep())";
const char kRewriteGlobals[] = R"js(
(function (global, bridge, RECEIVER) {
    "use strict";
    const step = bridge.step;
    Object.defineProperty(global, RECEIVER, { value: undefined, writable: true });
    Object.defineProperty(global, "__quillpadLoopBudget", { value: 4096, writable: true });
    Object.defineProperty(global, "__quillpadLoopStep", { value: function () {
        global.__quillpadLoopBudget = 4096;
        step();
        return true;
    } });
})
)js";

const QString kBlockPrefix = QStringLiteral("jscript-block-");
constexpr int kMaxNesting = 64; // addCode and run inside host calls inside addCode and run

QString blockName(size_t index) { return kBlockPrefix + QString::number(index); }

// The block a script location's file name names; -1 for other code (the proxy, eval).
int blockIndexOf(QStringView url)
{
    if (url.startsWith(u"file:")) url = url.mid(5);
    if (!url.startsWith(kBlockPrefix)) return -1;
    bool ok = false;
    const int index = url.mid(kBlockPrefix.size()).toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

struct Location {
    int block = -1;
    int line = 0;
    int column = 0;
};

// The innermost frame in added code, from the engine's stack trace entries
// "function:line:column:file" (evaluate's trace) ...
Location locateInTrace(const QStringList &trace)
{
    for (const QString &entry : trace) {
        const QStringList parts = entry.split(u':');
        if (parts.size() < 4) continue;
        const QString url = parts.mid(3).join(u':');
        const int block = blockIndexOf(url);
        if (block < 0) continue;
        return {block, parts[1].toInt(), std::max(0, parts[2].toInt())};
    }
    return {};
}

// ... or from an error's `stack`, lines "function@file:line".
Location locateInStack(const QString &stack)
{
    for (QStringView frame : QStringView(stack).split(u'\n')) {
        const qsizetype at = frame.lastIndexOf(u'@');
        const qsizetype colon = frame.lastIndexOf(u':');
        if (colon <= at) continue;
        const int block = blockIndexOf(frame.mid(at + 1, colon - at - 1));
        if (block < 0) continue;
        return {block, frame.mid(colon + 1).toInt(), 0};
    }
    return {};
}

std::string lineOf(const std::string &text, int line)
{
    size_t begin = 0;
    for (int n = 1; n < line; ++n) {
        begin = text.find('\n', begin);
        if (begin == std::string::npos) return {};
        ++begin;
    }
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    if (end > begin && text[end - 1] == '\r') --end;
    return text.substr(begin, end - begin);
}

// Stops the engine when a time limit passes; one thread, started with the first limit.
class Watchdog {
public:
    explicit Watchdog(QJSEngine &engine) : engine_(engine) {}
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void arm(std::int32_t milliseconds)
    {
        fired_ = false;
        if (milliseconds < 0) return;
        {
            std::lock_guard lock(mutex_);
            deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
            armed_ = true;
            if (!thread_.joinable()) thread_ = std::thread([this] { watch(); });
        }
        wake_.notify_all();
    }
    void disarm()
    {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }
    bool fired() const { return fired_; }

private:
    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (!armed_) {
                wake_.wait(lock);
            } else if (std::chrono::steady_clock::now() >= deadline_) {
                fired_ = true;
                armed_ = false;
                engine_.setInterrupted(true);
            } else {
                wake_.wait_until(lock, deadline_);
            }
        }
    }

    QJSEngine &engine_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool quit_ = false;
    std::atomic<bool> fired_ = false;
};

} // namespace

struct JScriptEngine::Private {
    Private() : bridge(engine, handles), watchdog(engine)
    {
        bridge.setCheckIn([this] { return checkIn(); });
        engine.evaluate(QString::fromUtf8(kErrorObjects), QStringLiteral("error-objects"));
        engine.evaluate(QString::fromUtf8(kJScriptBuiltIns), QStringLiteral("jscript-built-ins")).call({engine.globalObject()});
        const QJSValue factory = engine.evaluate(QString::fromUtf8(kHostProxy), QStringLiteral("host-proxy"));
        const auto text = [](std::string_view member) {
            return QJSValue(QString::fromUtf8(member.data(), qsizetype(member.size())));
        };
        const QJSValue proxy = factory.call({engine.newQObject(&bridge), bridge.callMarker(),
                                             text(kKeyedPutMember), text(kCallCheckMember)});
        engine.evaluate(QString::fromUtf8(kRewriteGlobals), QStringLiteral("rewrite-globals"))
            .call({engine.globalObject(), engine.newQObject(&bridge), text(kReceiverName)});
        wrap = proxy.property(QStringLiteral("wrap"));
        bridge.setProxyMaker(proxy.property(QStringLiteral("attach")));
        invoke = proxy.property(QStringLiteral("invoke"));
        forgetHostReceiver = proxy.property(QStringLiteral("forgetHostReceiver"));
        builtIns = engine.evaluate(QStringLiteral("(function (g) { const b = Object.create(null);"
                                                  " for (const n of Object.getOwnPropertyNames(g)) b[n] = g[n];"
                                                  " return b; })(this)"));
        stackNow = engine.evaluate(QStringLiteral("(function () { return new Error().stack; })"));
    }

    // Handles the collector queued for deletion would otherwise outlive the engine and the
    // table; what they release may tell of its release, which a going engine no longer hears.
    ~Private()
    {
        releaseNotice.reset();
        handles.clear();
    }

    // A function the added code defines under `name`; undefined for a built-in or none.
    QJSValue procedure(const std::string &name) const
    {
        const QString key = cp1251::toQString(name);
        const QJSValue value = engine.globalObject().property(key);
        if (!value.isCallable() || value.strictlyEquals(builtIns.property(key))) return {};
        return value;
    }

    QJSValue toScript(const VARIANT &value)
    {
        VARIANT copy;
        VariantCopy(&copy, &value);
        const QJSValue v = bridge.takeVariant(copy);
        return v.isQObject() ? wrap.call({v}) : v;
    }

    // `compiled`: the rewrite of block `compiledBlock`, being added, whose columns the engine
    // tells.
    script::ScriptError errorOf(const QJSValue &thrown, const QStringList *trace,
                                const RewrittenScript *compiled = nullptr, int compiledBlock = -1) const;
    script::ScriptError interruption() const;

    // A running script's check-in: past the memory budget it ends here, where it is (the
    // engine interrupted, and exhausted). Host memory that script values keep (host objects
    // holding parts of a document) does not weigh with the engine's collector, so the engine
    // collects, and what no script reaches lets its host memory go, when the process has grown
    // by an eighth of the budget since the last collection, and when an owner of host data let
    // it go on another thread (see hostReleases).
    bool checkIn()
    {
        const script::ProcessMemory now = script::ProcessMemory::now();
        if (budget.passedBy(now)) {
            memoryStop = locateInStack(stackNow.call().toString());
            exhausted = true;
            engine.setInterrupted(true);
            return false;
        }
        if (collectSoon || now.gainedSince(lastCollection) > budget.bytes() / 8) collect();
        return true;
    }
    // An owner of host data (a document being replaced or released) is about to let it go:
    // the engine collects at once, so the parts that only unreachable script values hold go
    // with it. Off the engine's thread, or while it collects (what it frees may tell of its
    // own release), at the next check-in.
    void hostReleases()
    {
        if (collecting || std::this_thread::get_id() != thread) collectSoon = true;
        else collect();
    }
    void collect()
    {
        collecting = true;
        collectSoon = false;
        forgetHostReceiver.call({engine.globalObject(), QJSValue(QString::fromUtf8(kReceiverName.data(), qsizetype(kReceiverName.size())))});
        engine.collectGarbage();
        bridge.releaseDropped();
        collecting = false;
        lastCollection = script::ProcessMemory::now();
    }

    // One addCode or run; the outermost one resets the stop and arms the watchdog.
    class Entry {
    public:
        explicit Entry(Private &d) : d_(d)
        {
            if (d_.depth++ == 0) {
                d_.engine.setInterrupted(d_.exhausted); // an exhausted engine runs nothing more
                d_.watchdog.arm(d_.timeout);
            }
        }
        ~Entry()
        {
            if (--d_.depth == 0) {
                d_.watchdog.disarm();
                d_.engine.setInterrupted(false);
                d_.bridge.releaseDropped();
            }
        }
        bool tooDeep() const { return d_.depth > kMaxNesting; }
        bool interrupted() const { return d_.engine.isInterrupted(); }

    private:
        Private &d_;
    };

    HandleTable handles; // before the engine, which deletes the handles when it goes
    QJSEngine engine;
    HostBridge bridge;
    QJSValue wrap;
    QJSValue invoke;
    QJSValue forgetHostReceiver;
    QJSValue builtIns; // the global names the language brings, and their values
    std::vector<std::string> blocks; // the code of each addCode, for the line of an error
    std::int32_t timeout = -1;
    int depth = 0;
    Watchdog watchdog;
    const script::ScriptMemoryBudget &budget = script::ScriptMemoryBudget::process();
    script::ProcessMemory lastCollection = script::ProcessMemory::now();
    QJSValue stackNow; // the stack where it is called, as an error's `stack` gives it
    bool exhausted = false;
    Location memoryStop; // where the script passed the budget
    const std::thread::id thread = std::this_thread::get_id();
    std::atomic<bool> collectSoon = false;
    bool collecting = false;
    std::optional<memory::ReleaseNotice> releaseNotice{std::in_place, [this] { hostReleases(); }};
};

script::ScriptError JScriptEngine::Private::errorOf(const QJSValue &thrown, const QStringList *trace,
                                                    const RewrittenScript *compiled, int compiledBlock) const
{
    script::ScriptError error;
    const QJSValue number = thrown.property(QStringLiteral("number"));
    const QString name = thrown.isError() ? thrown.property(QStringLiteral("name")).toString() : QString();
    error.number = number.isNumber() ? num::low32(num::truncToI64(number.toNumber())) : 0;
    if (error.number == 0) error.number = kUncaughtNumber; // a failure always has a number
    QJSValue text = thrown.property(QStringLiteral("description"));
    if (!text.isString()) text = thrown.property(QStringLiteral("message"));
    error.description = cp1251::fromQString(text.isString() ? text.toString() : thrown.toString());
    error.source = name == u"SyntaxError" ? "JScript compilation error" : "JScript runtime error";

    Location at = trace ? locateInTrace(*trace) : Location{};
    if (at.block < 0 && thrown.isError()) at = locateInStack(thrown.property(QStringLiteral("stack")).toString());
    if (at.block >= 0 && size_t(at.block) < blocks.size()) {
        const std::string &block = blocks[size_t(at.block)];
        error.block = at.block;
        error.line = at.line;
        error.text = lineOf(block, at.line);
        // The engine tells the column of a compilation error only.
        const bool told = at.column > 0 && compiled && at.block == compiledBlock;
        error.column = told ? compiled->sourceColumn(block, at.line, at.column)
                            : guessColumn(error.text, cp1251::fromQString(name), error.description);
    }
    return error;
}

script::ScriptError JScriptEngine::Private::interruption() const
{
    script::ScriptError error;
    if (exhausted) {
        error = {script::kOutOfMemoryNumber, "Out of memory", "JScript runtime error", {}, 0, 0};
        if (memoryStop.block >= 0 && size_t(memoryStop.block) < blocks.size()) {
            error.block = memoryStop.block;
            error.line = memoryStop.line;
            error.text = lineOf(blocks[size_t(memoryStop.block)], memoryStop.line);
            error.column = guessColumn(error.text, {}, {});
        }
        return error;
    }
    error.number = E_ABORT;
    error.description = watchdog.fired() ? "Script timed out" : "Script stopped";
    error.source = "JScript runtime error";
    return error;
}

JScriptEngine::JScriptEngine() : d(std::make_unique<Private>()) {}

JScriptEngine::~JScriptEngine() = default;

bool JScriptEngine::addCode(const std::string &code, script::ScriptError &error)
{
    Private::Entry entry(*d);
    if (entry.tooDeep()) {
        error = {kOutOfStackNumber, "Out of stack space", "JScript runtime error", {}, 0, 0};
        return false;
    }
    const size_t index = d->blocks.size();
    d->blocks.push_back(code);
    QStringList trace;
    const RewrittenScript compiled = rewriteHostAccess(code, kLoopCheck);
    const QJSValue result = d->engine.evaluate(cp1251::toQString(compiled.text), blockName(index), 1, &trace);
    if (entry.interrupted()) {
        error = d->interruption();
        return false;
    }
    if (trace.isEmpty()) return true;
    error = d->errorOf(result, &trace, &compiled, int(index));
    return false;
}

void JScriptEngine::addObject(const std::string &name, IDispatch *object, bool)
{
    QJSValue value(QJSValue::NullValue);
    if (object) {
        object->AddRef();
        value = d->wrap.call({d->bridge.objectValue(object)});
    }
    d->engine.globalObject().setProperty(cp1251::toQString(name), value);
}

bool JScriptEngine::run(const std::string &name, const std::vector<VARIANT> &args, VARIANT *result,
                        script::ScriptError &error)
{
    Private::Entry entry(*d);
    if (entry.tooDeep()) {
        error = {kOutOfStackNumber, "Out of stack space", "JScript runtime error", {}, 0, 0};
        return false;
    }
    const QJSValue procedure = d->procedure(name);
    if (procedure.isUndefined()) {
        error = {DISP_E_UNKNOWNNAME, "Unknown name", "JScript runtime error", {}, 0, 0};
        return false;
    }
    QJSValue list = d->engine.newArray(uint(args.size()));
    for (size_t i = 0; i < args.size(); ++i) list.setProperty(quint32(i), d->toScript(args[i]));
    const QJSValue outcome = d->invoke.call({procedure, list});
    if (entry.interrupted()) {
        error = d->interruption();
        return false;
    }
    if (!outcome.property(QStringLiteral("ok")).toBool()) {
        error = d->errorOf(outcome.property(QStringLiteral("error")), nullptr);
        return false;
    }
    if (result) {
        // A value a host cannot hold (a script object) is returned as empty.
        if (!HostBridge::toVariant(outcome.property(QStringLiteral("value")).toVariant(), *result))
            VariantClear(result);
    }
    return true;
}

bool JScriptEngine::hasProcedure(const std::string &name) const
{
    return !d->procedure(name).isUndefined();
}

void JScriptEngine::setTimeout(std::int32_t milliseconds)
{
    d->timeout = milliseconds;
}

void JScriptEngine::interrupt()
{
    d->engine.setInterrupted(true);
}

void JScriptEngine::setStepHook(std::function<void()> hook)
{
    d->bridge.setStepHook(std::move(hook));
}

bool JScriptEngine::exhausted() const
{
    return d->exhausted;
}

void JScriptEngine::collectGarbage()
{
    d->collect();
}

} // namespace jscript
