// What scripts written for the Windows engine's JScript 5 rely on beyond the standard language:
// Error(number, description), its date texts, the ScriptEngine functions, "" for a group that
// took no part in a match, and the String HTML methods.
#include "platform/script/ScriptControl.h"
#include "scriptbase/VariantHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Case {
    const char *expression;
    const char *expected;
};

class JScriptBuiltIns : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Local times in the cases are UTC ones.
        const char *zone = std::getenv("TZ");
        if (zone) savedZone_ = zone;
        hadZone_ = zone != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_TRUE(control.set_Language("JScript"));
    }
    void TearDown() override
    {
        if (hadZone_) setenv("TZ", savedZone_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

    // The value of each expression as the script's String() of it.
    void check(std::initializer_list<Case> cases)
    {
        for (const Case &c : cases) {
            ASSERT_TRUE(control.AddCode(std::string("function probe() { return String(") + c.expression + "); }"))
                << c.expression << ": " << control.Error().Description();
            VARIANT result;
            ASSERT_TRUE(control.Run("probe", {}, &result)) << c.expression << ": " << control.Error().Description();
            EXPECT_EQ(VariantToText(&result), c.expected) << c.expression;
            VariantClear(&result);
        }
    }

    script::ScriptControl control;

private:
    std::string savedZone_;
    bool hadZone_ = false;
};

TEST_F(JScriptBuiltIns, ErrorTakesNumberAndDescription)
{
    check({
        {"new Error(42, 'bad thing').number", "42"},
        {"new Error(42, 'bad thing').description + '|' + new Error(42, 'bad thing').message", "bad thing|bad thing"},
        {"new Error(0x800A0005 | 0, 'call').number", "-2146828283"},
        {"new Error(7).number + '|' + new Error(7).description + '|'", "7||"},
        {"Error(3, 'no new').number + ' ' + (Error(3, 'x') instanceof Error)", "3 true"},
        // A text alone is the description, and the number is the engine's own: none.
        {"new Error('plain').number + '|' + new Error('plain').description + '|' + new Error('plain').message", "0|plain|plain"},
        {"new Error().message === '' && new Error() instanceof Error", "true"},
        {"(function () { try { throw new Error(1001, 'thrown'); } catch (e) { return e.number + ' ' + e.description; } })()",
         "1001 thrown"},
        {"(function () { try { null.x; } catch (e) { return (e instanceof Error) + ' ' + (e instanceof TypeError); } })()",
         "true true"},
        {"Error.prototype.constructor === Error && new RangeError('r') instanceof Error", "true"},
        {"(function () { class Own extends Error {} const e = new Own(5, 'own'); return (e instanceof Own) + ' ' + e.number; })()",
         "true 5"},
    });
}

TEST_F(JScriptBuiltIns, DatesInTheEnginesOwnForms)
{
    check({
        {"Date.parse('Tue Jan 20 10:30:00 UTC+0100 2009')", "1232443800000"},
        {"Date.parse('Tue Jan 20 10:30:00 UTC-0130 2009')", "1232452800000"},
        {"Date.parse('Tue, 20 Jan 2009 09:30:00 UTC')", "1232443800000"},
        {"Date.parse('Tue, 20 Jan 2009 09:30:00 GMT')", "1232443800000"},
        {"Date.parse('1/20/2009 10:30:00')", "1232447400000"},
        {"Date.parse('1/20/2009')", "1232409600000"},
        {"Date.parse('Tue Jan 20 10:30:00 PST 2009')", "1232476200000"},
        {"Date.parse('January 20, 2009 10:30 PM')", "1232490600000"},
        {"Date.parse('Jan 20 2009 12:15 AM (a comment)')", "1232410500000"},
        {"Date.parse('20 Jan 99')", "916790400000"},
        {"new Date('Tue Jan 20 10:30:00 UTC+0100 2009').getTime()", "1232443800000"},
        {"new Date('1/20/2009 10:30:00').getHours()", "10"},
        // What the engine read before it still reads, and text that is no date is NaN.
        {"Date.parse('2009-01-20T09:30:00Z')", "1232443800000"},
        {"Date.parse('no date') + ' ' + Date.parse('Jan 2009') + ' ' + Date.parse('13:00 PM 1/2/2009')", "NaN NaN NaN"},
        {"new Date(2009, 0, 20).getDate() + ' ' + new Date(0).getTime() + ' ' + typeof Date() + ' ' + (new Date() instanceof Date)",
         "20 0 string true"},
    });
}

TEST_F(JScriptBuiltIns, GetYearIsTheYearLess1900OnlyInThe1900s)
{
    check({
        {"new Date(2009, 0, 20).getYear()", "2009"},
        {"new Date(1998, 5, 1).getYear()", "98"},
        {"new Date(1900, 0, 1).getYear() + ' ' + new Date(1999, 11, 31).getYear()", "0 99"},
        {"new Date(1899, 11, 31).getYear() + ' ' + new Date(2000, 0, 1).getYear()", "1899 2000"},
        {"new Date(NaN).getYear()", "NaN"},
        {"new Date(Date.UTC(1970, 0, 1)).getYear()", "70"},
    });
}

TEST_F(JScriptBuiltIns, ScriptEngineVersions)
{
    check({
        {"ScriptEngine()", "JScript"},
        {"ScriptEngineMajorVersion() + '.' + ScriptEngineMinorVersion()", "5.8"},
        {"typeof ScriptEngineBuildVersion() + ' ' + (ScriptEngineBuildVersion() > 0)", "number true"},
    });
    EXPECT_FALSE(control.hasProcedure("ScriptEngine")); // the language's, not the script's
}

TEST_F(JScriptBuiltIns, AGroupThatTookNoPartIsEmptyText)
{
    check({
        {"/(a)|(b)/.exec('b')[1].length + ' ' + /(a)|(b)/.exec('b')[2]", "0 b"},
        {"'b'.match(/(a)|(b)/)[1].length", "0"},
        {"'b'.match('(a)|(b)')[1] === ''", "true"},
        {"'xb'.replace(/(a)|(b)/, function (all, p1, p2, at) { return '[' + p1.length + p2 + at + ']'; })", "x[0b1]"},
        {"'ab'.replace(/(x)?b/g, '<$1>')", "a<>"},
        {"/(a)/.exec('z')", "null"},
        {"'aa'.match(/a/g).length", "2"},
    });
}

TEST_F(JScriptBuiltIns, StringHtmlMethods)
{
    check({
        {"'s'.anchor('top')", "<A NAME=\"top\">s</A>"},
        {"'s'.big() + 's'.blink() + 's'.bold() + 's'.fixed()", "<BIG>s</BIG><BLINK>s</BLINK><B>s</B><TT>s</TT>"},
        {"'s'.fontcolor('red') + 's'.fontsize(7)", "<FONT COLOR=\"red\">s</FONT><FONT SIZE=\"7\">s</FONT>"},
        {"'s'.italics() + 's'.link('a.htm') + 's'.small()", "<I>s</I><A HREF=\"a.htm\">s</A><SMALL>s</SMALL>"},
        {"'s'.strike() + 's'.sub() + 's'.sup()", "<STRIKE>s</STRIKE><SUB>s</SUB><SUP>s</SUP>"},
        {"'s'.link('\"><b>')", "<A HREF=\"&quot;><b>\">s</A>"},
    });
}

} // namespace
