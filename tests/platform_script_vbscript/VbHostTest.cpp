// Host objects: the flags and arguments of each kind of call, keyed puts, references,
// the engine entry points, and the limits that stop runaway scripts.
#include "VbTestHost.h"

#include "platform/text/Cp1251.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kMethod = DISPATCH_METHOD;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
constexpr WORD kPutRef = DISPATCH_PROPERTYPUTREF;

struct FlagCase {
    const char *code;
    DISPID id;
    WORD flags;
    std::vector<std::string> args; // as rgvarg holds them: last argument first
    UINT named;
};

TEST(VbHost, CallFlagsAndArguments)
{
    const FlagCase cases[] = {
        {"x = out.Count", 4, kGet, {}, 0},
        {"x = out.Add(2, 3)", 6, kMethod | kGet, {"3", "2"}, 0},
        {"out.Print \"a\"", 1, kMethod, {"a"}, 0},
        {"Call out.Print(\"a\")", 1, kMethod, {"a"}, 0},
        {"out.Print(\"a\")", 1, kMethod, {"a"}, 0},
        {"out.Value = 5", 2, kPut, {"5"}, 1},
        {"Set out.Value = out.Child", 2, kPut | kPutRef, {"[object]"}, 1},
        {"out.Script(\"KEY\") = 7", 3, kPut, {"7", "KEY"}, 1},
        {"out.Script (\"KEY\") = 7", 3, kPut, {"7", "KEY"}, 1},
        {"out.Add (1), 2 + 3", 6, kMethod, {"5", "1"}, 0},
        {"x = out.Script(\"KEY\")", 3, kMethod | kGet, {"KEY"}, 0},
        {"x = out + \"\"", 0, kGet, {}, 0},
        {"With out\n.Value = 2\nEnd With", 2, kPut, {"2"}, 1},
        {"n = 3\nout.Print n", 1, kMethod, {"3"}, 0},
    };
    for (const FlagCase &c : cases) {
        TTestHost *host = nullptr;
        const std::string output = runScript(c.code, &host);
        ASSERT_TRUE(host);
        EXPECT_EQ(output.find("error"), std::string::npos) << c.code << ": " << output;
        ASSERT_FALSE(host->calls.empty()) << c.code;
        const TTestHost::Call &call = host->calls.back();
        EXPECT_EQ(call.id, c.id) << c.code;
        EXPECT_EQ(call.flags, c.flags) << c.code;
        EXPECT_EQ(call.values, c.args) << c.code;
        EXPECT_EQ(call.named, c.named) << c.code;
        host->Release();
    }
}

TEST(VbHost, OnlyValuesInExpressionsGetAResultSlot)
{
    TTestHost *host = nullptr;
    runScript("x = out.Add(1, 2)\nout.Print x\nout.Value = 1\nCall out.Print(x)\ny = out.Count", &host);
    ASSERT_EQ(host->calls.size(), 5u);
    const bool expected[] = {true, false, false, false, true};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(host->calls[i].resultSlot, expected[i]) << i;
    host->Release();
}

TEST(VbHost, NamesGoAsWrittenAndUnknownNamesGiveNull)
{
    TTestHost *host = nullptr;
    // The host compares names exactly: "PRINT" is unknown to it, so nothing is printed and
    // the call yields Null rather than an error.
    EXPECT_EQ(runScript("OUT.PRINT 1\nx = out.count\nout.Print IsNull(x)", &host), "True");
    ASSERT_GE(host->calls.size(), 2u);
    EXPECT_EQ(host->calls[0].id, DISPID_UNKNOWN);
    host->Release();
}

TEST(VbHost, ErrorsFromTheHost)
{
    EXPECT_EQ(runScript("out.Fail"), "error 13: Type mismatch @1");
    EXPECT_EQ(runScript("x = out.Add(1)"), "error 450: Wrong number of arguments or invalid property assignment @1");
    EXPECT_EQ(runScript("On Error Resume Next\nout.Count = 1\nout.Print Err.Number"), "450");
    EXPECT_EQ(runScript("out.Print Array(1)"), "error 13: Type mismatch: 'Print' @1");
    EXPECT_EQ(runScript("out = 1"), "error 501: Illegal assignment: 'out' @1");
}

TEST(VbHost, HostValuesOfEveryTypeConvert)
{
    const struct {
        VARIANT v;
        const char *text;
    } cases[] = {
        {[] { VARIANT v; v.vt = VT_DATE; v.date = 1e300; return v; }(), "31.12.9999 23:59:59"},
        {[] { VARIANT v; v.vt = VT_DATE; v.date = std::nan(""); return v; }(), "30.12.1899"},
        {[] { VARIANT v; v.vt = VT_UI4; v.ulVal = 4000000000u; return v; }(), "4000000000"},
        {[] { VARIANT v; v.vt = VT_BOOL; v.boolVal = 1; return v; }(), "True"},
        {[] { VARIANT v; v.vt = VT_NULL; return v; }(), ""},
    };
    for (const auto &c : cases) EXPECT_EQ(scriptText(c.v), c.text);
}

TEST(VbHost, ReturnedObjectsAreReleasedWithTheirVariables)
{
    const int before = TTestHost::alive;
    EXPECT_EQ(runScript("Set c = out.Child\nc.Print \"x\"\nout.Print TypeName(c) & IsObject(c)\nSet c = Nothing\n"
                        "out.Child.Print \"temp\""),
              "Object" "True");
    EXPECT_EQ(TTestHost::alive, before);
}

TEST(VbHost, ScriptObjectsReachTheHost)
{
    TTestHost *host = nullptr;
    EXPECT_EQ(runScript("Class K\nPublic n\nFunction Twice(x)\nTwice = x * 2\nEnd Function\nEnd Class\n"
                        "Set k = New K\nk.n = 4\nSet out.Value = k\nout.Print out.Value.n & out.Value.Twice(5)",
                        &host),
              "410");
    // The host holds the instance after the engine has gone: calls fail cleanly.
    ASSERT_EQ(host->value.vt, VT_DISPATCH);
    DISPID id = 0;
    std::u16string name = u"n";
    OLECHAR *names[1] = {name.data()};
    ASSERT_EQ(host->value.pdispVal->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), S_OK);
    DISPPARAMS none;
    VARIANT result;
    EXPECT_TRUE(FAILED(host->value.pdispVal->Invoke(id, IID_IDispatch, 0, kGet, &none, &result, nullptr, nullptr)));
    host->Release();
}

TEST(VbHost, HostCallsIntoScriptObjects)
{
    script::VbScriptEngine engine;
    script::ScriptError error;
    ASSERT_TRUE(engine.addCode("Class K\nPublic n\nFunction Sum(a, b)\nSum = a + b + n\nEnd Function\nEnd Class\n"
                               "Set k = New K\nk.n = 100\nFunction GetK()\nSet GetK = k\nEnd Function",
                               error));
    VARIANT result;
    ASSERT_TRUE(engine.run("GetK", {}, &result, error)) << error.description;
    ASSERT_EQ(result.vt, VT_DISPATCH);
    DISPID id = 0;
    std::u16string name = u"Sum";
    OLECHAR *names[1] = {name.data()};
    ASSERT_EQ(result.pdispVal->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), S_OK);
    VARIANT args[2];
    args[0].vt = VT_I4;
    args[0].lVal = 2; // the last argument
    args[1].vt = VT_I4;
    args[1].lVal = 1;
    DISPPARAMS params;
    params.rgvarg = args;
    params.cArgs = 2;
    VARIANT sum;
    ASSERT_EQ(result.pdispVal->Invoke(id, IID_IDispatch, 0, kMethod | kGet, &params, &sum, nullptr, nullptr), S_OK);
    EXPECT_EQ(sum.vt, VT_I4); // Long arguments give a Long sum
    EXPECT_EQ(sum.lVal, 103);
    // A script error inside becomes an exception with VBScript's number.
    args[0].vt = VT_BSTR;
    args[0].bstrVal = SysAllocString(u"x");
    EXCEPINFO ex;
    EXPECT_EQ(result.pdispVal->Invoke(id, IID_IDispatch, 0, kMethod | kGet, &params, &sum, &ex, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(ex.scode, HRESULT(0x800A000Du));
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrSource);
    VariantClear(&args[0]);
    VariantClear(&result);
}

TEST(VbHost, AddMembersMakesMembersGlobal)
{
    script::VbScriptEngine engine;
    auto *host = new TTestHost;
    engine.addObject("hidden", host, true);
    script::ScriptError error;
    EXPECT_TRUE(engine.addCode("Print \"direct\"\nx = Add(1, 2)\nPrint x", error)) << error.description;
    EXPECT_EQ(host->printed, (std::vector<std::string>{"direct", "3"}));
    host->Release();
}

TEST(VbHost, RunCallsProceduresWithArgumentsAndReportsErrors)
{
    script::VbScriptEngine engine;
    script::ScriptError error;
    ASSERT_TRUE(engine.addCode("Function Join3(a, b, c)\nJoin3 = a & b & c\nEnd Function\nSub Boom\nx = 1 / 0\nEnd Sub", error));
    std::vector<VARIANT> args(3);
    args[0].vt = VT_I4;
    args[0].lVal = 1;
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocString(u"Ж");
    args[2].vt = VT_BOOL;
    args[2].boolVal = VARIANT_TRUE;
    VARIANT result;
    ASSERT_TRUE(engine.run("join3", args, &result, error));
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(BstrView(result.bstrVal)), u"1ЖTrue");
    VariantClear(&result);
    VariantClear(&args[1]);

    EXPECT_FALSE(engine.run("Boom", {}, nullptr, error));
    EXPECT_EQ(error.number, std::int32_t(0x800A000Bu));
    EXPECT_EQ(error.line, 5);
    EXPECT_EQ(error.source, "VBScript runtime error");
    EXPECT_FALSE(engine.run("Missing", {}, nullptr, error));
    EXPECT_EQ(error.number, std::int32_t(0x800A0023u));
}

TEST(VbHost, SyntaxErrorRejectsOnlyItsBlock)
{
    script::VbScriptEngine engine;
    script::ScriptError error;
    ASSERT_TRUE(engine.addCode("Dim kept\nkept = 1", error));
    EXPECT_FALSE(engine.addCode("Sub Half\nkept = 2\n  If x Then", error));
    EXPECT_EQ(error.number, std::int32_t(0x800A03F6u));
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(error.column, 12);
    EXPECT_EQ(error.text, "  If x Then");
    EXPECT_EQ(error.source, "VBScript compilation error");
    EXPECT_FALSE(engine.run("Half", {}, nullptr, error));
    ASSERT_TRUE(engine.addCode("Function K()\nK = kept\nEnd Function", error));
    VARIANT result;
    ASSERT_TRUE(engine.run("K", {}, &result, error));
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 1);
}

// A host whose method adds code to the engine that is running it.
class TReentrant : public ScriptClass<TReentrant> {
public:
    static std::span<const Member<TReentrant>> members()
    {
        static const Member<TReentrant> table[] = {
            {1, "AddVariable", MemberKind::Method, "s", &TReentrant::AddVariable},
            {2, "Stop", MemberKind::Method, "", &TReentrant::Stop},
        };
        return table;
    }
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;
    script::VbScriptEngine *engine = nullptr;

private:
    void AddVariable(Invocation &call)
    {
        script::ScriptError error;
        engine->addCode("Dim " + call.textArg(0), error);
    }
    void Stop(Invocation &) { engine->interrupt(); }
};

TEST(VbHost, AddCodeWhileRunning)
{
    script::VbScriptEngine engine;
    auto *editor = new TReentrant;
    editor->engine = &engine;
    engine.addObject("editor", editor, false);
    editor->Release();
    auto *host = new TTestHost;
    engine.addObject("out", host, false);
    script::ScriptError error;
    ASSERT_TRUE(engine.addCode("Option Explicit\nSub Main\neditor.AddVariable \"later\"\nlater = 5\nout.Print later\nEnd Sub", error));
    ASSERT_TRUE(engine.run("Main", {}, nullptr, error)) << error.description;
    EXPECT_EQ(host->printed, std::vector<std::string>{"5"});
    host->Release();
}

TEST(VbHost, RunawayScriptsStop)
{
    script::ScriptError error;
    {
        // From inside: a host call interrupts; On Error cannot swallow it.
        script::VbScriptEngine engine;
        auto *editor = new TReentrant;
        editor->engine = &engine;
        engine.addObject("editor", editor, false);
        editor->Release();
        EXPECT_FALSE(engine.addCode("On Error Resume Next\nDo\neditor.Stop\nLoop", error));
        EXPECT_EQ(error.number, std::int32_t(0x80004004u));
        // The engine works again afterwards.
        EXPECT_TRUE(engine.addCode("x = 1", error));
    }
    {
        // From the step hook, which the program uses to process its events.
        script::VbScriptEngine engine;
        int calls = 0;
        engine.setStepHook([&] {
            if (++calls == 3) engine.interrupt();
        });
        EXPECT_FALSE(engine.addCode("While True\nWend", error));
        EXPECT_EQ(calls, 3);
    }
    {
        // From another thread.
        script::VbScriptEngine engine;
        std::atomic<bool> started{false};
        auto *host = new TTestHost;
        engine.addObject("out", host, false);
        host->Release();
        std::thread stopper([&] {
            while (!started) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            engine.interrupt();
        });
        engine.setStepHook([&] { started = true; });
        EXPECT_FALSE(engine.addCode("For i = 1 To 2000000000\nx = x + 1\nNext", error));
        stopper.join();
    }
    {
        // Copies of a long text count as work: the stop comes after a few copies, not
        // after thousands of them.
        script::VbScriptEngine engine;
        int calls = 0;
        engine.setStepHook([&] {
            if (++calls == 2) engine.interrupt();
        });
        EXPECT_FALSE(engine.addCode("s = Space(30000000)\nDo\nt = s\nLoop", error));
        EXPECT_EQ(error.number, std::int32_t(0x80004004u));
        EXPECT_EQ(calls, 2);
    }
    {
        script::VbScriptEngine engine;
        engine.setTimeout(50);
        EXPECT_FALSE(engine.addCode("Do: Loop", error));
        EXPECT_EQ(error.description, "Script timed out");
    }
}

TEST(VbHost, InputsAreBounded)
{
    const std::string deepParens = "x = " + std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_EQ(runScript(deepParens), "error 28: Out of stack space @1");
    std::string deepIf;
    for (int i = 0; i < 3000; ++i) deepIf += "If 1 Then\n";
    EXPECT_EQ(runScript(deepIf).substr(0, 9), "error 28:");
    EXPECT_EQ(runScript("x = " + std::string(3000, '-') + "1"), "error 28: Out of stack space @1");
    EXPECT_EQ(runScript("x = 1" + std::string(400, '0')), "error 1031: Invalid number @1");
    std::string longChain = "x = 1";
    for (int i = 0; i < 20000; ++i) longChain += " + 1";
    EXPECT_EQ(runScript(longChain), "error 28: Out of stack space @1");
    std::string longMembers = "x = out";
    for (int i = 0; i < 20000; ++i) longMembers += ".Child";
    EXPECT_EQ(runScript(longMembers), "error 28: Out of stack space @1");
    // Structures a loop builds: deeply nested arrays and long chains of instances die
    // without recursion; copying the nested array stops cleanly.
    EXPECT_EQ(runScript("a = Array()\nFor i = 1 To 200000\na = Array(a)\nNext\nout.Print UBound(a)\nb = a"),
              "0|error 28: Out of stack space @6");
    EXPECT_EQ(runScript("Class Node\nPublic nxt\nEnd Class\nSet head = Nothing\nFor i = 1 To 200000\n"
                        "Set n = New Node\nSet n.nxt = head\nSet head = n\nNext\nSet n = Nothing\nSet head = Nothing\nout.Print \"freed\""),
              "freed");
    EXPECT_EQ(runScript("x = \"" + std::string(1 << 20, 'a') + "\"\nout.Print Len(x)"), "1048576");
    EXPECT_EQ(runScript("x = " + std::string(300, 'a')), "error 1030: Identifier too long @1");
    EXPECT_EQ(runScript("x = String(2147483647, \"a\")"), "error 14: Out of string space @1");
    EXPECT_EQ(runScript("s = \"ab\"\nFor i = 1 To 40\ns = s & s\nNext"), "error 14: Out of string space @3");
    EXPECT_EQ(runScript("ReDim a(100000, 100000)"), "error 7: Out of memory @1");
    EXPECT_EQ(runScript("ReDim a(3000000)"), "error 7: Out of memory @1");
    EXPECT_EQ(runScript("a = Split(String(5000000, \",\"), \",\")"), "error 7: Out of memory @1");
    EXPECT_EQ(runScript("Class C\nPublic other\nEnd Class\nSet a = New C\nx = Eval(\"a.other.other\")"),
              "error 424: Object required: 'other' @5");
}

} // namespace
