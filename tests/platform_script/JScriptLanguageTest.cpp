// JScript 5 behaviours that old scripts rely on, as script text and what it must give: a
// value, or an error with its number, line and column.
#include "platform/script/ScriptControl.h"
#include "scriptbase/VariantHelpers.h"

#include <gtest/gtest.h>

namespace {

// `code` is a block that defines `t`; `result` the text of t()'s value, or null when the
// block or the call fails with `number` at `line`, `column`.
struct LanguageCase {
    const char *code;
    const char *result;
    HRESULT number = 0;
    int line = 0;
    int column = 0;
};

void PrintTo(const LanguageCase &c, std::ostream *os) { *os << c.code; }

class JScriptLanguage : public ::testing::TestWithParam<LanguageCase> {};

constexpr HRESULT kNoSuchMember = HRESULT(0x800A01B6u);    // 438, Object doesn't support this property or method
constexpr HRESULT kNotAFunction = HRESULT(0x800A138Au);    // 5002, Function expected
constexpr HRESULT kUndefinedName = HRESULT(0x800A1391u);   // 5009, Undefined identifier
constexpr HRESULT kObjectExpected = HRESULT(0x800A138Fu);  // 5007, Object expected
constexpr HRESULT kSyntax = HRESULT(0x800A03EAu);          // 1002, Syntax error
constexpr HRESULT kThrown = HRESULT(0x800A139Eu);          // a thrown value without a number

TEST_P(JScriptLanguage, GivesWhatTheWindowsEngineGives)
{
    const LanguageCase &c = GetParam();
    script::ScriptControl control;
    ASSERT_TRUE(control.set_Language("JScript"));
    control.set_Timeout(-1);
    bool ok = control.AddCode(c.code);
    VARIANT result;
    VariantSetEmpty(&result);
    if (ok) ok = control.Run("t", {}, &result);
    if (c.result) {
        ASSERT_TRUE(ok) << control.Error().Description();
        EXPECT_EQ(VariantToText(&result), c.result);
    } else {
        ASSERT_FALSE(ok) << VariantToText(&result);
        EXPECT_EQ(control.Error().Number(), c.number) << control.Error().Description();
        EXPECT_EQ(control.Error().Line(), c.line);
        EXPECT_EQ(control.Error().Column(), c.column) << control.Error().Text();
    }
    VariantClear(&result);
}

// Octal escapes in strings: the whole file compiles, the escapes give their characters.
INSTANTIATE_TEST_SUITE_P(OctalEscapes, JScriptLanguage, ::testing::Values(
    LanguageCase{"function t() { return '\\01'.charCodeAt(0); }", "1"},
    LanguageCase{"function t() { return \"\\101\\102\"; }", "AB"},
    LanguageCase{"function t() { return '\\377'.charCodeAt(0) + ',' + '\\400'.length; }", "255,2"},
    LanguageCase{"function t() { return ['a\\0b'.length, '\\08'.length, '\\8', '\\\\101'].join(); }", "3,2,8,\\101"},
    LanguageCase{"var s = '\\101';\nfunction t() { return s + '\\x41'; }", "AA"}));

// Numbers with a leading zero: octal when every digit is below 8, decimal otherwise, wherever a
// number may stand; every other form of number, and the same digits in strings, comments,
// regular expressions and templates, as before; errors keep the columns the script has.
INSTANTIATE_TEST_SUITE_P(LeadingZeroNumbers, JScriptLanguage, ::testing::Values(
    LanguageCase{"function t() { return 010; }", "8"},
    LanguageCase{"function t() { return [08, 09, 00, 0777, 0009, 010 + 1].join(); }", "8,9,0,511,9,9"},
    LanguageCase{"function t() { var d = new Date(2009, 01, 05); return d.getMonth() + ' ' + d.getDate(); }", "1 5"},
    LanguageCase{"var n = -07;\nfunction t() { return n + ' ' + 09.5 + ' ' + 08e1 + ' ' + 010.toString(2); }", "-7 9.5 80 1000"},
    LanguageCase{"function t() { var a = [0, 1]; return a[01] + (0 ? 1 : 00); }", "1"},
    LanguageCase{"function t() { return [0x10, 0o10, 0b10, 0.5, 1e3, .5, 0, 10].join(); }", "16,8,2,0.5,1000,0.5,0,10"},
    LanguageCase{"function t() { return '010' + /010/.source + `010${010}`; } // 010\n/* 010 */", "0100100108"},
    LanguageCase{"function t() { \"use strict\"; return 012; }", "10"},
    LanguageCase{"var a = 0777;\nvar b = 08, c = (;", nullptr, kSyntax, 2, 18},
    LanguageCase{"var a = 010.5;", nullptr, kSyntax, 1, 9}));

// Calling a member an object lacks: 438 (its number as a signed 32-bit value, 438 in the low
// word); calling a value that is no function: 5002.
INSTANTIATE_TEST_SUITE_P(MissingMembers, JScriptLanguage, ::testing::Values(
    LanguageCase{"function t() { try { ({}).foo(); } catch (e) { return e.number; } }", "-2146827850"},
    LanguageCase{"function t() { var a = [1]; try { a.find2(1); } catch (e) { return e.number & 0xFFFF; } }", "438"},
    LanguageCase{"function t() { var s = 'abc'; try { s.foo(1, 2); } catch (e) { return (e.number & 0xFFFF) + ' ' +"
                 " (e.number >> 16 & 0x1FFF); } }", "438 10"},
    LanguageCase{"function t() { try { this.nothing(); } catch (e) { return e.number & 0xFFFF; } }", "438"},
    LanguageCase{"function t() { var f = 1; try { f(); } catch (e) { return e.number & 0xFFFF; } }", "5002"},
    LanguageCase{"var o = {};\no.missing();", nullptr, kNoSuchMember, 2, 3},
    LanguageCase{"function t() {\n  var list = [];\n  list.add(1);\n}", nullptr, kNoSuchMember, 3, 8}));

// Run-time errors carry the column of what they are about, compile errors the column the
// engine gives, each on the line as the script wrote it.
INSTANTIATE_TEST_SUITE_P(Columns, JScriptLanguage, ::testing::Values(
    LanguageCase{"var a = 1;\n  undefinedThing();", nullptr, kUndefinedName, 2, 3},
    LanguageCase{"x = 1; y = 2; q.w = 3;", nullptr, kUndefinedName, 1, 15},
    LanguageCase{"var n = null;\nvar k = 1; n.x;", nullptr, kObjectExpected, 2, 14},
    LanguageCase{"function t() {\n    throw new Error('bad');\n}", nullptr, kThrown, 2, 5},
    LanguageCase{"o.f(1); var c = (;", nullptr, kSyntax, 1, 18},
    LanguageCase{"var s = '\\101'; a.b(1).c(2); var c = (;", nullptr, kSyntax, 1, 39}));

} // namespace
