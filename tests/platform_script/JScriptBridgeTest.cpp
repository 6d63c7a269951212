// How JScript reaches host objects: the flags, arguments and counts each script form sends,
// the value conversions both ways, objects without a member table, and references.
#include "TestHosts.h"

#include "platform/script/ScriptControl.h"
#include "platform/script/jscript/JScriptEngine.h"
#include "platform/script/jscript/ScriptErrors.h"

#include <gtest/gtest.h>

#include <algorithm>


namespace {

class JScriptBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(control.set_Language("JScript"));
        control.set_Timeout(-1);
        ASSERT_TRUE(control.AddObject("host", host));
    }
    void TearDown() override { host->Release(); }

    // The calls the host saw while `code` ran.
    std::vector<RecordedCall> callsOf(const std::string &code)
    {
        host->calls.clear();
        EXPECT_TRUE(control.AddCode(code)) << code << ": " << control.Error().Description();
        return host->calls;
    }

    // The value of a script expression, as the host receives a procedure's result.
    VARIANT evaluate(const std::string &expression)
    {
        VARIANT result;
        EXPECT_TRUE(control.AddCode("function probe() { return (" + expression + "); }"));
        EXPECT_TRUE(control.Run("probe", {}, &result)) << expression << ": " << control.Error().Description();
        return result;
    }
    std::string text(const std::string &expression)
    {
        VARIANT v = evaluate(expression);
        std::string out = VariantToText(&v);
        VariantClear(&v);
        return out;
    }

    script::ScriptControl control;
    TRecorder *host = new TRecorder;
};

struct FormCase {
    const char *code;
    DISPID id;
    WORD flags;
    bool namedPut;
    bool wantsResult;
    std::vector<std::string> args; // script order
};

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
constexpr WORD kCall = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

TEST_F(JScriptBridge, EachScriptFormSendsOneCallWithItsFlagsAndArguments)
{
    const FormCase cases[] = {
        {"host.Value", 1, kGet, false, true, {}},
        {"host.Sink = 'a'", 2, kPut, true, false, {"a"}},
        {"host.Prop", 3, kGet, false, true, {}},
        {"host.Prop = 'b'", 3, kPut, true, false, {"b"}},
        {"host.Add(1, 2)", 4, kCall, false, true, {"1", "2"}},
        {"host.Anything", 5, kGet, false, true, {}},
        {"host.Item(7)", 6, kCall, false, true, {"7"}},
        {"host.Keyed('K')", 7, kCall, false, true, {"K"}},
        {"host.Keyed('K') = 5", 7, kPut, true, false, {"K", "5"}},
        {"host.Nothing()", 12, kCall, false, true, {}},
        {"host.AnyTwo(1, 'x')", 13, kCall, false, true, {"1", "x"}},
        {"var m = host.Add; m(3, 4)", 4, kCall, false, true, {"3", "4"}},
        {"host.Unknown", DISPID_UNKNOWN, kGet, false, true, {}},
        {"host.Unknown = 1", DISPID_UNKNOWN, kPut, true, false, {"1"}},
        // a call site is one call, whatever the name: an unknown one and a property too
        {"host.Unknown(1, 'a')", DISPID_UNKNOWN, kCall, false, true, {"1", "a"}},
        {"host.Unknown(1, 'a', true)", DISPID_UNKNOWN, kCall, false, true, {"1", "a", "true"}},
        {"host.Unknown(1, 2, 3, 4, 5)", DISPID_UNKNOWN, kCall, false, true, {"1", "2", "3", "4", "5"}},
        {"host.Unknown(...[1, 'a'], 2)", DISPID_UNKNOWN, kCall, false, true, {"1", "a", "2"}},
        {"host.Unknown(1,)", DISPID_UNKNOWN, kCall, false, true, {"1"}},
        {"host.Value()", 1, kCall, false, true, {}},
        {"host.Value(1)", 1, kCall, false, true, {"1"}},
        {"(host).Add(2, 3)", 4, kCall, false, true, {"2", "3"}},
    };
    for (const FormCase &c : cases) {
        host->calls.clear();
        control.AddCode(c.code); // a property called with an argument fails: the call counts here
        const std::vector<RecordedCall> calls = host->calls;
        ASSERT_EQ(calls.size(), 1u) << c.code;
        EXPECT_EQ(calls[0].id, c.id) << c.code;
        EXPECT_EQ(calls[0].flags, c.flags) << c.code;
        EXPECT_EQ(calls[0].namedPut, c.namedPut) << c.code;
        EXPECT_EQ(calls[0].wantsResult, c.wantsResult) << c.code;
        EXPECT_EQ(calls[0].texts, c.args) << c.code;
    }
    EXPECT_EQ(host->stored, "b");
    EXPECT_EQ(host->keyed, "K=5");
}

TEST_F(JScriptBridge, ValuesReachTheHostAsAutomationTypes)
{
    const struct {
        const char *argument;
        VARTYPE type;
        const char *text;
    } cases[] = {
        {"1", VT_I4, "1"},
        {"6 / 2", VT_I4, "3"},
        {"-2147483648", VT_I4, "-2147483648"},
        {"2147483648", VT_R8, "2147483648"},
        {"2.5", VT_R8, "2.5"},
        {"0 / 0", VT_R8, nullptr},
        {"'\\u0410\\u0431'", VT_BSTR, "\xC0\xE1"},
        {"String.fromCharCode(0x4E00)", VT_BSTR, "?"},
        {"true", VT_BOOL, "true"},
        {"null", VT_NULL, "null"},
        {"undefined", VT_EMPTY, "null"},
        {"host", VT_DISPATCH, "[object]"},
        {"host.Child", VT_DISPATCH, "[object]"},
    };
    for (const auto &c : cases) {
        const std::vector<RecordedCall> calls = callsOf(std::string("host.Echo(") + c.argument + ")");
        ASSERT_EQ(calls.size(), c.argument == std::string("host.Child") ? 2u : 1u) << c.argument;
        EXPECT_EQ(calls.back().types, std::vector<VARTYPE>{c.type}) << c.argument;
        if (c.text) {
            EXPECT_EQ(calls.back().texts, std::vector<std::string>{c.text}) << c.argument;
        }
    }
}

TEST_F(JScriptBridge, HostValuesReachTheScriptAsTheirOwnTypes)
{
    const struct {
        const char *expression;
        const char *expected;
    } cases[] = {
        {"typeof host.Value + ' ' + host.Value", "number 42"},
        {"host.Add(2, 3) * 2", "10"},
        {"host.Item(4) + '!'", "item4!"},
        {"host.Echo('\xC0') === '\\u0410'", "true"},
        {"host.Echo(true) === true", "true"},
        {"host.Echo(null) === null", "true"},
        {"host.Echo(undefined) === undefined", "true"},
        {"host.Echo(2.5) + 1", "3.5"},
        {"host.Nothing() === null", "true"},
        {"typeof host.Child + ' ' + host.Child.Value", "object 42"},
        {"host.Child.Child.Add(1, 1)", "2"},
        {"host.Pair(0, 0).x + host.Pair(0, 0).Y", "3.5"},
        // arguments go by value: what the host writes back stays in its copy
        {"(function () { var a = 'a', b = 'b'; host.Pair(a, b); return a + b; })()", "ab"},
        {"host.Unknown", "0"},
        {"host.Unknown(1, 2)", "0"},
        {"host.Value() + host.Child.Value()", "84"},
        {"'Value' in host", "true"},
        {"'Nope' in host", "false"},
        {"Object.keys(host).length", "0"},
        {"typeof host[Symbol.iterator]", "undefined"},
        {"delete host.Value", "false"},
    };
    for (const auto &c : cases) EXPECT_EQ(text(c.expression), c.expected) << c.expression;
}

TEST_F(JScriptBridge, AHostObjectPassedBackIsTheSameObject)
{
    const std::vector<RecordedCall> calls = callsOf("var c = host.Child; c.Sink = 'x'; host.Echo(c)");
    ASSERT_EQ(calls.size(), 2u);
    VARIANT v = evaluate("host.Echo(host)");
    ASSERT_EQ(v.vt, VT_DISPATCH);
    EXPECT_EQ(v.pdispVal, static_cast<IDispatch *>(host));
    VariantClear(&v);
}

TEST_F(JScriptBridge, OneScriptValuePerLiveHostObject)
{
    const struct {
        const char *expression;
        const char *expected;
    } cases[] = {
        {"host.Kept === host.Kept", "true"},
        {"host.Echo(host) === host", "true"},
        {"host.Echo(host.Kept) === host.Kept", "true"},
        {"(function () { var k = host.Kept; k.Sink = 'x'; return k === host.Kept; })()", "true"},
        // objects made for each read are different objects
        {"host.Child === host.Child", "false"},
        {"host.Kept === host", "false"},
    };
    for (const auto &c : cases) EXPECT_EQ(text(c.expression), c.expected) << c.expression;

    // A value the script let go of may be collected at any time: the next read gives a
    // working value again (a new one after the old one's handle went).
    EXPECT_EQ(text("(function () { for (var i = 0; i < 20000; ++i) {"
                    " var junk = [i, {i: i}, 'x' + i]; if (host.Kept.Value !== 42) return 'lost at ' + i; }"
                    " return 'kept'; })()"),
              "kept");
}

// A second class whose names the recorder also has, under other ids and kinds.
class TNamesake : public ScriptClass<TNamesake> {
public:
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;
    static std::span<const Member<TNamesake>> members()
    {
        static const Member<TNamesake> table[] = {
            {1, "Add", MemberKind::Get, "", &TNamesake::Add},
            {2, "Value", MemberKind::Method, "i", &TNamesake::Value},
        };
        return table;
    }

private:
    void Add(Invocation &call) { call.returnText("namesake add"); }
    void Value(Invocation &call) { call.returnInt(call.intArg(0) * 2); }
};

// Objects of one class share what their names were bound to; another class's same names,
// and an object without a member table, keep their own.
TEST_F(JScriptBridge, EachClassBindsItsOwnNames)
{
    auto *namesake = new TNamesake;
    ASSERT_TRUE(control.AddObject("namesake", namesake));
    namesake->Release();
    auto *foreign = new ForeignDispatch(host);
    ASSERT_TRUE(control.AddObject("foreign", foreign));
    foreign->Release();
    EXPECT_EQ(text("[host.Value, namesake.Value(4), host.Child.Value, host.Add(1, 2), namesake.Add,"
                   " foreign.Value, host.Child.Add(2, 3), namesake.Value(5), foreign.Add(3, 4)].join()"),
              "42,8,42,3,namesake add,42,5,10,7");
}

// The objects of one member table share the functions their member calls run: each call
// still reaches the object it was made on, and those functions run for no other receiver.
TEST_F(JScriptBridge, MemberCallsReachTheirOwnObject)
{
    for (const char *code : {"var k = host.Kept; k.Add(1, 2); k.Echo('k'); host.Add(5, 6); k.Add(3, 4)",
                             "host.Add(5, 6); var k = host.Kept; k.Add(1, 2); k.Echo('k'); k.Add(3, 4)"}) {
        const std::vector<RecordedCall> calls = callsOf(code);
        ASSERT_EQ(calls.size(), 2u) << code;
        const RecordedCall &add = calls[0].id == 4 ? calls[0] : calls[1];
        EXPECT_EQ(add.id, 4) << code;
        EXPECT_EQ(add.texts, (std::vector<std::string>{"5", "6"})) << code;
    }
    // Reads too, once another object of the class has read the member.
    const std::vector<RecordedCall> reads = callsOf("var k = host.Kept; k.Value; k.Value; host.Value; k.Value");
    EXPECT_EQ(std::count_if(reads.begin(), reads.end(), [](const RecordedCall &c) { return c.id == 1; }), 1);
    const size_t keptCalls = host->calls.size();
    EXPECT_EQ(text("(function () { var c = host.__quillpadCall2Add, f = c.Add; c.Add = null;"
                   " var out = [Object.isFrozen(c), c.Add === f];"
                   " try { f.call({}, 1, 2); out.push('called'); } catch (e) { out.push(e.message); }"
                   " return out.join(); })()"),
              "true,true,Object expected");
    EXPECT_EQ(host->calls.size(), keptCalls);
}

TEST_F(JScriptBridge, ErrorObjectsCarryNumberAndDescription)
{
    const struct {
        const char *statement;
        HRESULT number;
        const char *description;
    } cases[] = {
        {"eval('var a = (;')", HRESULT(0x800A03EAu), nullptr},   // syntax error
        {"missing + 1", HRESULT(0x800A1391u), nullptr},           // undefined name
        {"var n = null; n.x", HRESULT(0x800A138Fu), nullptr},     // object expected
        {"var f = 1; f()", HRESULT(0x800A138Au), nullptr},        // function expected
        {"host.Add('a', 1)", DISP_E_TYPEMISMATCH, "Type mismatch"},
        {"host.Raise()", TRecorder::kRaisedCode, "The host refused"},
        {"throw new Error('mine')", 0, "mine"},
    };
    for (const auto &c : cases) {
        const std::string probe = std::string("(function () { try { ") + c.statement +
                                  "; } catch (e) { return [e.number, typeof e.number, e.description === e.message,"
                                  " e.description].join('|'); } })()";
        const std::string out = text(probe);
        const std::string head = std::to_string(c.number) + "|number|true|";
        EXPECT_EQ(out.substr(0, head.size()), head) << c.statement << " gave " << out;
        if (c.description) {
            EXPECT_EQ(out.substr(std::min(out.size(), head.size())), c.description) << c.statement;
        }
        EXPECT_GT(out.size(), head.size()) << c.statement;
    }
    // A script may set both, as on any object; the Script Control reports what the error holds.
    EXPECT_EQ(text("(function () { var e = new TypeError('t'); e.number = 7; e.description = 'd';"
                   " return [e.number, e.description, e.message].join(); })()"),
              "7,d,t");
    EXPECT_FALSE(control.AddCode("host.Raise()"));
    EXPECT_EQ(control.Error().Number(), TRecorder::kRaisedCode);
    EXPECT_EQ(control.Error().Description(), "The host refused");
    EXPECT_FALSE(control.AddCode("var e = new Error('x'); e.number = -2147024809; throw e;"));
    EXPECT_EQ(control.Error().Number(), E_INVALIDARG);
}

TEST_F(JScriptBridge, HostFailuresBecomeCatchableScriptErrors)
{
    const struct {
        const char *call;
        HRESULT number;
    } cases[] = {
        {"host.Fail()", E_FAIL},
        {"host.Add('a', 1)", DISP_E_TYPEMISMATCH},
        {"host.Add(1)", DISP_E_BADPARAMCOUNT},
        {"host.Value(1)", DISP_E_BADPARAMCOUNT},
        {"host.Value = 1", DISP_E_BADPARAMCOUNT},
        {"host.Keyed('K', 'L') = 'v'", DISP_E_BADPARAMCOUNT},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text(std::string("(function () { try { ") + c.call + "; return 'none'; } catch (e) { return e.number; } })()"),
                  std::to_string(c.number))
            << c.call;
        EXPECT_FALSE(control.AddCode(c.call));
        EXPECT_EQ(control.Error().Number(), c.number) << c.call;
    }
    EXPECT_EQ(control.Error().Description(), "Wrong number of arguments or invalid property assignment");
}

// A script object reaches a member as the value the member reads of it: a text member its
// text (String), a number, flag or integer member its number (valueOf), any other member
// its own primitive value (a date its text, an object with valueOf that number).
TEST_F(JScriptBridge, ScriptObjectsReachTheHostAsTheValueTheMemberReads)
{
    ASSERT_TRUE(control.AddCode("var both = { toString: function () { return 'text'; }, valueOf: function () { return 7; } };"));
    auto *foreign = new ForeignDispatch(host);
    ASSERT_TRUE(control.AddObject("foreign", foreign));
    foreign->Release();
    const std::string dateText = text("String(new Date(0))");
    const struct {
        const char *code;
        DISPID id;
        std::vector<VARTYPE> types;
        std::vector<std::string> texts;
    } cases[] = {
        {"host.Echo(new Date(0))", 11, {VT_BSTR}, {dateText}},
        {"host.Echo([1, 2])", 11, {VT_BSTR}, {"1,2"}},
        {"host.Echo({ toString: function () { return 'own'; } })", 11, {VT_BSTR}, {"own"}},
        {"host.Echo({})", 11, {VT_BSTR}, {"[object Object]"}},
        {"host.Echo(both)", 11, {VT_I4}, {"7"}},
        {"host.Echo(new Number(2.5))", 11, {VT_R8}, {"2.5"}},
        {"host.Echo(/a+/g)", 11, {VT_BSTR}, {"/a+/g"}},
        {"host.Add(new Number(2), [3])", 4, {VT_I4, VT_I4}, {"2", "3"}},
        {"host.Add(both, new Date(1000))", 4, {VT_I4, VT_I4}, {"7", "1000"}},
        {"host.Sink = [1, 2]", 2, {VT_BSTR}, {"1,2"}},
        {"host.Prop = both", 3, {VT_BSTR}, {"text"}},
        {"host.Keyed(both) = [4]", 7, {VT_BSTR, VT_BSTR}, {"text", "4"}},
        {"host.AnyTwo([1], both)", 13, {VT_BSTR, VT_I4}, {"1", "7"}},
        {"host.Unknown(1, 2, 3, [4, 5])", DISPID_UNKNOWN, {VT_I4, VT_I4, VT_I4, VT_BSTR}, {"1", "2", "3", "4,5"}},
        {"foreign.Echo([6], new Date(0))", 11, {VT_BSTR, VT_BSTR}, {"6", dateText}},
    };
    for (const auto &c : cases) {
        host->calls.clear();
        control.AddCode(c.code);
        ASSERT_EQ(host->calls.size(), 1u) << c.code << ": " << control.Error().Description();
        EXPECT_EQ(host->calls[0].id, c.id) << c.code;
        EXPECT_EQ(host->calls[0].types, c.types) << c.code;
        EXPECT_EQ(host->calls[0].texts, c.texts) << c.code;
    }
    EXPECT_EQ(text("host.Add(new Number(40), [2])"), "42");
    EXPECT_EQ(host->stored, "text");
    EXPECT_EQ(host->keyed, "text=4");
}

// Functions, objects for a member that takes an object, and objects without a value of
// their own do not pass; a script's own conversion that throws is the script's error.
TEST_F(JScriptBridge, WhatHasNoValueForTheMemberIsTheScriptsError)
{
    const struct {
        const char *code;
        HRESULT number;
    } cases[] = {
        {"host.Echo(function () {})", jscript::kObjectExpectedNumber},
        {"host.Sink = function () {}", jscript::kObjectExpectedNumber},
        {"host.Attach({})", jscript::kObjectExpectedNumber},
        {"host.Attach([1])", jscript::kObjectExpectedNumber},
        {"host.Echo(Object.create(null))", jscript::kObjectExpectedNumber},
        {"host.Echo({ valueOf: function () { return {}; }, toString: function () { return {}; } })",
         jscript::kObjectExpectedNumber},
        {"host.Echo({ toString: function () { throw new Error(5, 'no text'); } })", 5},
        {"host.Add(1, { valueOf: function () { throw new Error(6, 'no number'); } })", 6},
    };
    for (const auto &c : cases) {
        host->calls.clear();
        EXPECT_FALSE(control.AddCode(c.code)) << c.code;
        EXPECT_EQ(control.Error().Number(), c.number) << c.code << ": " << control.Error().Description();
        EXPECT_TRUE(host->calls.empty()) << c.code;
    }
    EXPECT_EQ(text("(function () { try { host.Echo({ toString: function () { throw new Error(9, 'x'); } }); }"
                   " catch (e) { return e.number + ' ' + e.description; } })()"),
              "9 x");
}

TEST_F(JScriptBridge, AnObjectWithoutAMemberTableIsProbedWithAGet)
{
    auto *foreign = new ForeignDispatch(host);
    ASSERT_TRUE(control.AddObject("foreign", foreign));
    foreign->Release();

    std::vector<RecordedCall> calls = callsOf("foreign.Value");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].flags, kGet);

    // A call written as one calls at once.
    calls = callsOf("var r = foreign.Add(1, 2) + foreign.Add(3, 4)");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].flags, kCall);
    EXPECT_EQ(calls[0].texts, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(calls[1].flags, kCall);
    EXPECT_EQ(text("r"), "10");

    // A member read as a value is probed: the refused get makes it a function, and the
    // second read goes straight to it.
    calls = callsOf("var add = foreign.Add; var sum = add(1, 2) + foreign.Add.call(null, 3, 4)");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].flags, kGet);
    EXPECT_TRUE(calls[0].texts.empty());
    EXPECT_EQ(calls[1].flags, kCall);
    EXPECT_EQ(calls[1].texts, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(calls[2].flags, kCall);
    EXPECT_EQ(text("sum"), "10");

    EXPECT_EQ(text("foreign.Keyed('k')"), "get k");
    EXPECT_FALSE(control.AddCode("foreign.Nope"));
    EXPECT_EQ(control.Error().Number(), DISP_E_UNKNOWNNAME);
}

TEST(JScriptReferences, ReturnedObjectsAreReleasedWhenTheScriptDropsThem)
{
    const int before = TRecorder::alive;
    {
        jscript::JScriptEngine engine;
        engine.setTimeout(-1);
        auto *host = new TRecorder;
        engine.addObject("host", host, false);
        host->Release();
        script::ScriptError error;
        ASSERT_TRUE(engine.addCode("var kept = host.Child; for (var i = 0; i < 200; ++i) host.Child.Value;", error))
            << error.description;
        engine.collectGarbage();
        EXPECT_EQ(TRecorder::alive - before, 2); // the host and the child the script keeps
        ASSERT_TRUE(engine.addCode("kept = null", error));
        engine.collectGarbage();
        EXPECT_EQ(TRecorder::alive - before, 1);
    }
    EXPECT_EQ(TRecorder::alive, before);
}

// No event loop runs while a script does: what the collector took is let go all the same,
// while the script still runs.
TEST(JScriptReferences, ALongScriptLetsGoOfWhatItDropsAsItRuns)
{
    const int before = TRecorder::alive;
    {
        jscript::JScriptEngine engine;
        engine.setTimeout(-1);
        auto *host = new TRecorder;
        engine.addObject("host", host, false);
        host->Release();
        script::ScriptError error;
        constexpr int kChildren = 30000;
        ASSERT_TRUE(engine.addCode("for (var i = 0; i < " + std::to_string(kChildren) +
                                       "; ++i) { var c = host.Child; c.Value; }",
                                   error))
            << error.description;
        EXPECT_LT(TRecorder::alive - before, kChildren / 2);
    }
    EXPECT_EQ(TRecorder::alive, before);
}

} // namespace
