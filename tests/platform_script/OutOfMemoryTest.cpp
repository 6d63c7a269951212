// Memory running out inside a script is that script's error "Out of memory", in both
// languages, and the Script Control takes the next call: a host object's failed allocation
// stands in for one deep in the engine (the program qpscript meets real ones, see
// tests/tools_qpscript).
#include "platform/script/ScriptControl.h"
#include "scriptbase/ScriptObject.h"
#include "scriptbase/VariantHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace {

// Exhaust fails as an allocation does, with std::bad_alloc out of Invoke itself (a host
// object of ours would catch it); Nest runs a script function from inside the call.
class TExhauster : public ScriptClass<TExhauster> {
public:
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;
    static std::span<const Member<TExhauster>> members()
    {
        static const Member<TExhauster> table[] = {
            {1, "Exhaust", MemberKind::Method, "", &TExhauster::Nothing},
            {2, "Nest", MemberKind::Method, "", &TExhauster::Nest},
        };
        return table;
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *excepInfo, UINT *argErr) override
    {
        if (id == 1) throw std::bad_alloc();
        return ScriptObject::Invoke(id, iid, locale, flags, params, result, excepInfo, argErr);
    }
    std::function<bool()> nested;

private:
    void Nothing(Invocation &) {}
    void Nest(Invocation &call) { call.returnBool(nested()); }
};

struct Language {
    const char *name;
    const char *failing;  // defines fails() that exhausts memory, nests() and fine()
    const char *global;   // global code that exhausts memory
    bool keepsCode;       // whether the engine survives with its code
};

const Language kLanguages[] = {
    {"JScript",
     "function fails() { host.Exhaust(); return 1; }\n"
     "function nests() { return host.Nest() ? 1 : 2; }\n"
     "function fine() { return 5; }",
     "var a = 1; host.Exhaust();", false},
    {"VBScript",
     "Function fails()\n host.Exhaust\n fails = 1\nEnd Function\n"
     "Function nests()\n If host.Nest() Then nests = 1 Else nests = 2\nEnd Function\n"
     "Function fine()\n fine = 5\nEnd Function",
     "Dim a\na = 1\nhost.Exhaust", true},
};

class OutOfMemory : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(control.set_Language(GetParam().name));
        control.set_Timeout(-1);
        host->nested = [this] { return control.Run("fails"); };
        addHostAndCode();
    }
    void TearDown() override { host->Release(); }

    void addHostAndCode()
    {
        ASSERT_TRUE(control.AddObject("host", host));
        ASSERT_TRUE(control.AddCode(GetParam().failing)) << control.Error().Description();
    }
    void expectOutOfMemory()
    {
        EXPECT_EQ(control.Error().Number(), HRESULT(0x800A0007u));
        EXPECT_EQ(control.Error().Description(), "Out of memory");
    }
    // The next call works: on the same code where the engine kept it, else on code added anew.
    void expectFitForTheNextCall()
    {
        EXPECT_FALSE(control.isRunning());
        EXPECT_EQ(control.hasProcedure("fine"), GetParam().keepsCode);
        if (!GetParam().keepsCode) addHostAndCode();
        VARIANT result;
        ASSERT_TRUE(control.Run("fine", {}, &result)) << control.Error().Description();
        EXPECT_EQ(VariantToText(&result), "5");
        VariantClear(&result);
    }

    script::ScriptControl control;
    TExhauster *host = new TExhauster;
};

TEST_P(OutOfMemory, InARunIsTheRunsError)
{
    EXPECT_FALSE(control.Run("fails"));
    expectOutOfMemory();
    expectFitForTheNextCall();
    // Again: the replaced engine is as good as the first.
    EXPECT_FALSE(control.Run("fails"));
    expectOutOfMemory();
    expectFitForTheNextCall();
}

TEST_P(OutOfMemory, InGlobalCodeIsTheBlocksError)
{
    EXPECT_FALSE(control.AddCode(GetParam().global));
    expectOutOfMemory();
    expectFitForTheNextCall();
}

TEST_P(OutOfMemory, InANestedRunFailsThatRun)
{
    VARIANT result;
    VariantInit(&result);
    const bool ran = control.Run("nests", {}, &result);
    if (GetParam().keepsCode) {
        // The engine that came through whole lets the outer run go on past the failed one.
        EXPECT_TRUE(ran);
        EXPECT_EQ(VariantToText(&result), "2");
    } else {
        EXPECT_FALSE(ran);
        expectOutOfMemory();
    }
    VariantClear(&result);
    expectFitForTheNextCall();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, OutOfMemory, ::testing::ValuesIn(kLanguages),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
