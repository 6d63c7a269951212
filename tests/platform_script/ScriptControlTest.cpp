// The Script Control with JScript: language, code blocks, procedures, the error object, the
// time-out and the stop call, nesting, and what scripts can reach.
#include "TestHosts.h"

#include "platform/script/ScriptControl.h"
#include "platform/script/jscript/ScriptErrors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

class ScriptControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(control.set_Language("JScript"));
        control.set_Timeout(-1);
        control.setOnError([this] { ++errorEvents; });
    }

    std::string resultOf(const std::string &procedure, const std::vector<VARIANT> &args = {})
    {
        VARIANT result;
        EXPECT_TRUE(control.Run(procedure, args, &result)) << control.Error().Description();
        std::string text = VariantToText(&result);
        VariantClear(&result);
        return text;
    }

    script::ScriptControl control;
    int errorEvents = 0;
};

TEST_F(ScriptControlTest, LanguageNames)
{
    EXPECT_EQ(control.Language(), "JScript");
    EXPECT_TRUE(control.set_Language("jscript"));
    EXPECT_EQ(control.Language(), "JScript");
    for (const char *name : {"", "Perl", "JScript ", "ECMAScript"}) {
        EXPECT_FALSE(control.set_Language(name)) << name;
        EXPECT_EQ(control.Language(), "JScript") << name;
    }
    EXPECT_EQ(errorEvents, 4);

    script::ScriptControl fresh;
    EXPECT_EQ(fresh.Timeout(), 10000);
    EXPECT_FALSE(fresh.AddCode("var a = 1"));
    EXPECT_NE(fresh.Error().Number(), 0);
}

TEST_F(ScriptControlTest, CodeBlocksKeepTheirProceduresAndFailAlone)
{
    ASSERT_TRUE(control.AddCode("var base = 40;\nfunction a() { return base + 1; }"));
    EXPECT_FALSE(control.AddCode("function b() { return 2; }\nvar c = (;"));
    EXPECT_EQ(control.Error().Number(), jscript::kSyntaxErrorNumber);
    EXPECT_EQ(control.Error().Source(), "JScript compilation error");
    EXPECT_EQ(control.Error().Line(), 2);
    EXPECT_GT(control.Error().Column(), 0);
    EXPECT_EQ(control.Error().Text(), "var c = (;");
    EXPECT_EQ(errorEvents, 1);

    EXPECT_TRUE(control.hasProcedure("a"));
    EXPECT_FALSE(control.hasProcedure("b")); // the whole failed block is dropped
    EXPECT_FALSE(control.hasProcedure("A"));
    EXPECT_FALSE(control.hasProcedure("base"));
    EXPECT_FALSE(control.hasProcedure("parseInt")); // built-ins are no procedures of the code
    EXPECT_FALSE(control.Run("Object"));
    ASSERT_TRUE(control.AddCode("function parseInt(s) { return 7; }"));
    EXPECT_TRUE(control.hasProcedure("parseInt"));
    EXPECT_EQ(resultOf("a"), "41");

    EXPECT_FALSE(control.Run("b"));
    EXPECT_EQ(control.Error().Number(), DISP_E_UNKNOWNNAME);

    // A run-time error keeps what the block did before it.
    EXPECT_FALSE(control.AddCode("function d() { return 4; }\nbase = 1;\nundefinedThing();\nbase = 2;"));
    EXPECT_EQ(control.Error().Line(), 3);
    EXPECT_EQ(resultOf("d"), "4");
    EXPECT_EQ(resultOf("a"), "2");

    control.Error().Clear();
    EXPECT_EQ(control.Error().Number(), 0);
    EXPECT_TRUE(control.Error().Description().empty());
}

TEST_F(ScriptControlTest, RunPassesArgumentsAndReturnsTheResult)
{
    ASSERT_TRUE(control.AddCode("function join(a, b, c) { return a + '|' + b + '|' + c; }\n"
                                "function half(x) { return x / 2; }\n"
                                "function nothing() {}\n"
                                "function object() { return {}; }"));
    VARIANT text, number, flag;
    VariantFromString(&text, "\xC0");
    VariantFromInt(&number, 7);
    VariantFromBool(&flag, true);
    EXPECT_EQ(resultOf("join", {text, number, flag}), "\xC0|7|true");
    EXPECT_EQ(resultOf("half", {number}), "3.5");
    VariantClear(&text);

    VARIANT result;
    ASSERT_TRUE(control.Run("half", {number}, &result));
    EXPECT_EQ(result.vt, VT_R8);
    VariantFromInt(&number, 8);
    ASSERT_TRUE(control.Run("half", {number}, &result));
    EXPECT_EQ(result.vt, VT_I4);
    ASSERT_TRUE(control.Run("nothing", {}, &result));
    EXPECT_EQ(result.vt, VT_EMPTY);
    ASSERT_TRUE(control.Run("object", {}, &result)); // a script object has no automation form
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_TRUE(control.Run("nothing"));
}

TEST_F(ScriptControlTest, ErrorsCarryTheLineOfTheBlockTheyCameFrom)
{
    auto *host = new TRecorder;
    ASSERT_TRUE(control.AddObject("host", host));
    host->Release();
    ASSERT_TRUE(control.AddCode("var x = 1;\n"
                                "function f() {\n"
                                "  return missing.value;\n"
                                "}\n"));
    ASSERT_TRUE(control.AddCode("\n"
                                "function g() {\n"
                                "  var a = 1;\n"
                                "  host.Fail();\n"
                                "}\r\n"
                                "function thrower(v) {\r\n"
                                "  throw v;\r\n"
                                "}\r\n"
                                "function callsF() { return f(); }\n"));
    const struct {
        const char *procedure;
        HRESULT number;
        int line;
        const char *text;
        int block;
    } cases[] = {
        {"f", jscript::kUndefinedNumber, 3, "  return missing.value;", 0},
        {"g", E_FAIL, 4, "  host.Fail();", 1},
        {"callsF", jscript::kUndefinedNumber, 3, "  return missing.value;", 0},
    };
    for (const auto &c : cases) {
        control.Error().Clear();
        EXPECT_FALSE(control.Run(c.procedure)) << c.procedure;
        EXPECT_EQ(control.Error().Number(), c.number) << c.procedure;
        EXPECT_EQ(control.Error().Line(), c.line) << c.procedure;
        EXPECT_EQ(control.Error().Text(), c.text) << c.procedure;
        EXPECT_EQ(control.Error().Block(), c.block) << c.procedure;
        EXPECT_EQ(control.Error().Source(), "JScript runtime error") << c.procedure;
    }

    // Thrown values: texts, numbered records and Error objects.
    ASSERT_TRUE(control.AddCode("function t1() { thrower('plain text'); }\n"
                                "function t2() { thrower({ number: 0x800A0005, description: 'numbered' }); }\n"
                                "function t3() { thrower(new TypeError('typed')); }\n"
                                "function t4() { thrower({ number: 0 }); }\n"));
    EXPECT_FALSE(control.Run("t1"));
    EXPECT_EQ(control.Error().Number(), jscript::kUncaughtNumber);
    EXPECT_EQ(control.Error().Description(), "plain text");
    EXPECT_FALSE(control.Run("t2"));
    EXPECT_EQ(control.Error().Number(), HRESULT(0x800A0005u));
    EXPECT_EQ(control.Error().Description(), "numbered");
    EXPECT_FALSE(control.Run("t3"));
    EXPECT_EQ(control.Error().Number(), jscript::kObjectExpectedNumber);
    EXPECT_EQ(control.Error().Description(), "typed");
    EXPECT_EQ(control.Error().Line(), 3);
    EXPECT_FALSE(control.Run("t4"));
    EXPECT_EQ(control.Error().Number(), jscript::kUncaughtNumber);
}

TEST_F(ScriptControlTest, ResetDropsCodeAndObjects)
{
    auto *host = new TRecorder;
    ASSERT_TRUE(control.AddObject("host", host));
    host->Release();
    ASSERT_TRUE(control.AddCode("function f() { return typeof host; }"));
    EXPECT_EQ(resultOf("f"), "object");
    ASSERT_TRUE(control.Reset());
    EXPECT_FALSE(control.hasProcedure("f"));
    ASSERT_TRUE(control.AddCode("function f() { return typeof host; }"));
    EXPECT_EQ(resultOf("f"), "undefined");
    EXPECT_EQ(control.Language(), "JScript");
}

TEST_F(ScriptControlTest, ScriptsReachOnlyTheBuiltInsAndTheAddedObjects)
{
    auto *host = new TRecorder;
    ASSERT_TRUE(control.AddObject("editor", host));
    host->Release();
    ASSERT_TRUE(control.AddCode(
        "function names() { return Object.getOwnPropertyNames(this).sort().join(' '); }\n"
        "function kinds() { return [typeof ActiveXObject, typeof GetObject, typeof CreateObject,\n"
        "  typeof WScript, typeof require, typeof print, typeof console, typeof Qt,\n"
        "  typeof XMLHttpRequest, typeof gc, typeof qsTr, typeof fetch].join(' '); }"));
    EXPECT_EQ(resultOf("kinds"), "undefined undefined undefined undefined undefined undefined "
                                 "undefined undefined undefined undefined undefined undefined");
    // Every global is a language built-in, or ours.
    const std::string allowed =
        " Array ArrayBuffer Atomics Boolean DataView Date Error EvalError Float32Array Float64Array"
        " Function Infinity Int16Array Int32Array Int8Array JSON Map Math NaN Number Object Promise"
        " Proxy RangeError ReferenceError Reflect RegExp Set SharedArrayBuffer String Symbol"
        " SyntaxError TypeError URIError URL URLSearchParams Uint16Array Uint32Array Uint8Array"
        " Uint8ClampedArray WeakMap WeakSet decodeURI decodeURIComponent encodeURI"
        " encodeURIComponent escape eval isFinite isNaN parseFloat parseInt undefined unescape"
        " ScriptEngine ScriptEngineBuildVersion ScriptEngineMajorVersion ScriptEngineMinorVersion"
        " editor names kinds __quillpadLoopStep __quillpadLoopBudget __quillpadReceiver ";
    const std::string names = resultOf("names") + " ";
    size_t at = 0;
    while (at < names.size()) {
        const size_t end = names.find(' ', at);
        const std::string name = names.substr(at, end - at);
        EXPECT_NE(allowed.find(" " + name + " "), std::string::npos) << name;
        at = end + 1;
    }
    // No module loading, not even through eval.
    EXPECT_FALSE(control.AddCode("import('/etc/passwd')"));
    EXPECT_FALSE(control.AddCode("eval(\"import('/etc/passwd')\")"));
    EXPECT_FALSE(control.AddCode("import x from '/etc/passwd'"));
}

TEST_F(ScriptControlTest, ARunawayScriptStopsOnTheTimeout)
{
    control.set_Timeout(100);
    ASSERT_TRUE(control.AddCode("function spin() { for (;;) {} }\n"
                                "function caught() { for (;;) { try { for (;;) {} } catch (e) {} } }"));
    for (const char *procedure : {"spin", "caught"}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(control.Run(procedure));
        EXPECT_EQ(control.Error().Number(), E_ABORT);
        EXPECT_EQ(control.Error().Description(), "Script timed out");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
    EXPECT_FALSE(control.AddCode("while (true) {}"));
    EXPECT_EQ(control.Error().Description(), "Script timed out");
    // The engine works on afterwards.
    ASSERT_TRUE(control.AddCode("function quick() { return 5; }"));
    EXPECT_EQ(resultOf("quick"), "5");
}

TEST_F(ScriptControlTest, TheStopCallEndsAScriptWithoutATimeout)
{
    ASSERT_TRUE(control.AddCode("function spin() { for (;;) {} }"));
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        control.Stop();
    });
    EXPECT_FALSE(control.Run("spin"));
    stopper.join();
    EXPECT_EQ(control.Error().Number(), E_ABORT);
    EXPECT_EQ(control.Error().Description(), "Script stopped");
    // A stop while nothing runs does not hold back the next run.
    control.Stop();
    ASSERT_TRUE(control.AddCode("function quick() { return 6; }"));
    EXPECT_EQ(resultOf("quick"), "6");
}

TEST(ScriptControlStepHook, TheHookOfEitherLanguageStopsAnEndlessLoop)
{
    const struct {
        const char *language;
        const char *loop;
    } cases[] = {
        {"JScript", "while (true) {}"},
        {"JScript", "for (;;) {}"},
        {"JScript", "var i = 0; do { ++i; } while (i >= 0 || true);"},
        {"JScript", "for (var i = 0; i >= 0; i = (i + 1) % 7) { if (i < 0) break; }"},
        {"JScript", "function spin() { for (var k in {a: 1}) {} while (1) {} }\nspin();"},
        {"VBScript", "Do\nLoop"},
        {"VBScript", "While True\nWend"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.loop);
        script::ScriptControl control;
        ASSERT_TRUE(control.set_Language(c.language));
        control.set_Timeout(-1);
        int calls = 0;
        control.setStepHook([&] {
            if (++calls == 3) control.Stop();
        });
        EXPECT_FALSE(control.AddCode(c.loop));
        EXPECT_EQ(control.Error().Number(), E_ABORT);
        EXPECT_EQ(calls, 3);
        // The language works on afterwards, the hook kept across a reset.
        ASSERT_TRUE(control.AddCode(std::string(c.language) == "JScript" ? "var after = 1;" : "after = 1"));
        ASSERT_TRUE(control.Reset());
        calls = 0;
        EXPECT_FALSE(control.AddCode(c.loop));
        EXPECT_EQ(calls, 3);
    }
}

// A host object that calls back into the control that runs the script.
class TControlCaller : public ScriptClass<TControlCaller> {
public:
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;
    static std::span<const Member<TControlCaller>> members()
    {
        static const Member<TControlCaller> table[] = {
            {1, "AddCode", MemberKind::Method, "s", &TControlCaller::AddCode},
            {2, "Run", MemberKind::Method, "s", &TControlCaller::Run},
            {3, "Stop", MemberKind::Method, "", &TControlCaller::Stop},
            {4, "Reset", MemberKind::Method, "", &TControlCaller::Reset},
        };
        return table;
    }
    explicit TControlCaller(script::ScriptControl &control) : control_(control) {}

private:
    void AddCode(Invocation &call) { call.returnBool(control_.AddCode(call.textArg(0))); }
    void Run(Invocation &call) { call.returnBool(control_.Run(call.textArg(0))); }
    void Stop(Invocation &) { control_.Stop(); }
    void Reset(Invocation &call) { call.returnBool(control_.Reset()); }
    script::ScriptControl &control_;
};

TEST_F(ScriptControlTest, HostCallsMayAddCodeAndRunWhileARunIsActive)
{
    auto *caller = new TControlCaller(control);
    ASSERT_TRUE(control.AddObject("ctl", caller));
    caller->Release();
    ASSERT_TRUE(control.AddCode(
        "function Main() {\n"
        "  var added = ctl.AddCode('var late = 3; function helper() { return late * 2; }');\n"
        "  var broken = ctl.AddCode('var = ;');\n"
        "  return [added, broken, late, helper(), ctl.Reset()].join(' ');\n"
        "}\n"
        "function recurse() { return ctl.Run('recurse'); }\n"
        "function stopSelf() { ctl.Stop(); for (;;) {} }"));
    EXPECT_EQ(resultOf("Main"), "true false 3 6 false");
    EXPECT_EQ(control.Error().Number(), E_UNEXPECTED); // Reset refused while running

    // Endless nesting ends with an error in the innermost run, not a crash.
    EXPECT_EQ(resultOf("recurse"), "true");
    EXPECT_EQ(control.Error().Number(), jscript::kOutOfStackNumber);

    EXPECT_FALSE(control.Run("stopSelf"));
    EXPECT_EQ(control.Error().Description(), "Script stopped");
}

// A stand-in for the design-time "editor" object: what a design-time script asks of it.
class TEditorDouble : public ScriptClass<TEditorDouble> {
public:
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;
    static std::span<const Member<TEditorDouble>> members()
    {
        static const Member<TEditorDouble> table[] = {
            {1, "Forms", MemberKind::Get, "", &TEditorDouble::Forms},
            {2, "Menus", MemberKind::Any, "", &TEditorDouble::Menus},
            {3, "AddVariable", MemberKind::Method, "s", &TEditorDouble::AddVariable},
            {4, "Script", MemberKind::GetPut, "sv", &TEditorDouble::Script},
            {5, "alert", MemberKind::Method, "v", &TEditorDouble::alert},
            {6, "Version", MemberKind::Get, "", &TEditorDouble::Version},
        };
        return table;
    }
    explicit TEditorDouble(script::ScriptControl &control) : control_(control), forms_(new TRecorder) {}

    std::map<std::string, std::string> puts;
    std::vector<std::string> alerts;

protected:
    ~TEditorDouble() override { forms_->Release(); }

private:
    void Forms(Invocation &call) { call.returnChild(forms_); }
    void Menus(Invocation &call) { call.returnNull(); }
    void AddVariable(Invocation &call) { control_.AddCode("var " + call.textArg(0)); }
    void Script(Invocation &call)
    {
        if (call.isPut()) puts[call.textArg(0)] = VariantToText(&call.variantArg(1));
        else if (call.textArg(0) == "FORMS") call.returnChild(forms_);
    }
    void alert(Invocation &call) { alerts.push_back(VariantToText(&call.variantArg(0))); }
    void Version(Invocation &call) { call.returnInt(2); }

    script::ScriptControl &control_;
    TRecorder *forms_;
};

TEST_F(ScriptControlTest, ADesignTimeScriptRunsEndToEnd)
{
    // As the document-type pipeline does it: code first, then the object, then Main.
    ASSERT_TRUE(control.AddCode("function Main() {\n"
                                "  editor.Script(\"SCRIPTTYPE\") = \"city\";\n"
                                "  editor.Script(\"ROVIVUVOR\") = 0;\n"
                                "  editor.Script(\"DEBUGER\") = \"{00000000-0000-0000-0000-000000000001}\";\n"
                                "  editor.AddVariable(\"x\");\n"
                                "  x = editor.Version * 10;\n"
                                "  editor.alert(\"x=\" + x);\n"
                                "  editor.alert(editor.Forms.Value + editor.Script(\"FORMS\").Value);\n"
                                "  editor.alert(editor.Menus);\n"
                                "  editor.alert(editor.Script(\"MENUS\"));\n"
                                "}\n"));
    auto *editor = new TEditorDouble(control);
    ASSERT_TRUE(control.AddObject("editor", editor));
    ASSERT_TRUE(control.hasProcedure("Main"));
    EXPECT_TRUE(control.Run("Main")) << control.Error().Description() << " line " << control.Error().Line();
    EXPECT_EQ(editor->puts, (std::map<std::string, std::string>{
                                {"SCRIPTTYPE", "city"},
                                {"ROVIVUVOR", "0"},
                                {"DEBUGER", "{00000000-0000-0000-0000-000000000001}"}}));
    EXPECT_EQ(editor->alerts, (std::vector<std::string>{"x=20", "84", "null", "null"}));
    editor->Release();
}

} // namespace
