// The pre-pass: which assignment targets and member calls it rewrites, and what it must leave
// alone.
#include "platform/script/jscript/KeyedPutRewriter.h"

#include <gtest/gtest.h>

#include <algorithm>

using jscript::rewriteHostAccess;
using jscript::rewriteKeyedPuts;

struct RewriteCase {
    const char *source;
    const char *expected;
};

class KeyedPutRewriterTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(KeyedPutRewriterTest, Rewrites)
{
    EXPECT_EQ(rewriteKeyedPuts(GetParam().source), GetParam().expected) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyedPutRewriterTest, ::testing::Values(
    // the target forms
    RewriteCase{"editor.Script(\"SCRIPTTYPE\") = \"city\";",
                "editor[\"keyed put\"](\"Script\", \"SCRIPTTYPE\").value = \"city\";"},
    RewriteCase{"o.P() = 1", "o[\"keyed put\"](\"P\").value = 1"},
    RewriteCase{"a.b.c(1, f(2), [3]) = x", "a.b[\"keyed put\"](\"c\", 1, f(2), [3]).value = x"},
    RewriteCase{"o.K(o.K(1) = 2) = 3",
                "o[\"keyed put\"](\"K\", o[\"keyed put\"](\"K\", 1).value = 2).value = 3"},
    RewriteCase{"o . Name ( k ) = v", "o [\"keyed put\"](\"Name\",  k ).value = v"},
    // comparisons, arrows, compound operators and calls are no assignment targets
    RewriteCase{"if (o.f(1) == 2) x = 1;", "if (o.f(1) == 2) x = 1;"},
    RewriteCase{"o.f(1) === 2", "o.f(1) === 2"},
    RewriteCase{"o.f(1) => 2", "o.f(1) => 2"},
    RewriteCase{"o.f(1) += 2", "o.f(1) += 2"},
    RewriteCase{"f(1) = 2", "f(1) = 2"},
    RewriteCase{"o[\"f\"](1) = 2", "o[\"f\"](1) = 2"},
    RewriteCase{"x = o.f(1); y = 2", "x = o.f(1); y = 2"},
    // text that only looks like a target
    RewriteCase{"s = \"o.f(1) = 2\";", "s = \"o.f(1) = 2\";"},
    RewriteCase{"s = 'o.f(\\'1) = 2';", "s = 'o.f(\\'1) = 2';"},
    RewriteCase{"// o.f(1) = 2\nx", "// o.f(1) = 2\nx"},
    RewriteCase{"/* o.f(1) = 2 */ x", "/* o.f(1) = 2 */ x"},
    RewriteCase{"r = /o.f(1) = 2/g;", "r = /o.f(1) = 2/g;"},
    RewriteCase{"r = /[/]o.f(1) = 2/;", "r = /[/]o.f(1) = 2/;"},
    RewriteCase{"s = `o.f(1) = 2`;", "s = `o.f(1) = 2`;"},
    // division is no regular expression; substitutions in templates are code
    RewriteCase{"a = b / 2; o.f(1) = c / 3;", "a = b / 2; o[\"keyed put\"](\"f\", 1).value = c / 3;"},
    RewriteCase{"s = `${o.f(1) = 2}`;", "s = `${o[\"keyed put\"](\"f\", 1).value = 2}`;"},
    RewriteCase{"s = `a${ {k: 1}.k }b`; o.f() = 1", "s = `a${ {k: 1}.k }b`; o[\"keyed put\"](\"f\").value = 1"},
    // Cyrillic names are identifiers (Windows-1251 bytes)
    RewriteCase{"o.\xC8\xEC\xFF(1) = 2", "o[\"keyed put\"](\"\xC8\xEC\xFF\", 1).value = 2"},
    // unfinished text is left for the compiler to report
    RewriteCase{"o.f(1 = 2", "o.f(1 = 2"},
    RewriteCase{"s = \"o.f(1) = 2", "s = \"o.f(1) = 2"},
    RewriteCase{"/* o.f(1) = 2", "/* o.f(1) = 2"},
    RewriteCase{"s = `${", "s = `${"},
    RewriteCase{"", ""}));

TEST(KeyedPutRewriter, KeepsLineBreaksInsideTheTarget)
{
    const std::string out = rewriteKeyedPuts("o\n.\nName\n(k)\n= 1\nbad(");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5);
    EXPECT_EQ(out, "o\n[\"keyed put\"](\"Name\", \n\nk).value\n= 1\nbad(");
}

class MemberCallRewriterTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(MemberCallRewriterTest, Rewrites)
{
    EXPECT_EQ(rewriteHostAccess(GetParam().source), GetParam().expected) << GetParam().source;
}

#define CM "[\"call member\"]"
#define CM0 "[\"call member 0\"]"
#define CM1 "[\"call member 1\"]"
#define CM2 "[\"call member 2\"]"
#define CM3 "[\"call member 3\"]"
INSTANTIATE_TEST_SUITE_P(Cases, MemberCallRewriterTest, ::testing::Values(
    // member calls, nested ones and chains
    RewriteCase{"pages.Page(0)", "pages" CM1 "(\"Page\", 0)"},
    RewriteCase{"o.f()", "o" CM0 "(\"f\")"},
    RewriteCase{"a.b.c(d.e(1), 2).g()", "a.b" CM2 "(\"c\", d" CM1 "(\"e\", 1), 2)" CM0 "(\"g\")"},
    RewriteCase{"f(x).m(1)[2].n()", "f(x)" CM1 "(\"m\", 1)[2]" CM0 "(\"n\")"},
    RewriteCase{"'s'.charAt(0) + /x/.test(s)", "'s'" CM1 "(\"charAt\", 0) + /x/" CM1 "(\"test\", s)"},
    // the count: commas inside brackets and a trailing one do not count; a spread or many
    // arguments take the uncounted form
    RewriteCase{"o.f([b, c], {d: 1, e: 2}, g(h, i))", "o" CM3 "(\"f\", [b, c], {d: 1, e: 2}, g(h, i))"},
    RewriteCase{"o.f(a, b,)", "o" CM2 "(\"f\", a, b,)"},
    RewriteCase{"o.f(a, b, c, d)", "o" CM "(\"f\", a, b, c, d)"},
    RewriteCase{"return (a).b(...xs)", "return (a)" CM "(\"b\", ...xs)"},
    RewriteCase{"o.b(x, ...xs)", "o" CM "(\"b\", x, ...xs)"},
    // a call on a keyed put's value or keys, and the keyed put itself
    RewriteCase{"o.K(o.f()) = p.g()", "o[\"keyed put\"](\"K\", o" CM0 "(\"f\")).value = p" CM0 "(\"g\")"},
    // what stays: constructors, super, optional and computed calls, plain calls, text
    RewriteCase{"new a.b.C(1)", "new a.b.C(1)"},
    RewriteCase{"new (a.B)(1)", "new (a.B)(1)"},
    RewriteCase{"new a.b(1).c.D()", "new a.b(1).c.D()"},
    RewriteCase{"super.m(1)", "super.m(1)"},
    RewriteCase{"a?.b(1); a.b?.(1); a[\"b\"](1); f(1)", "a?.b(1); a.b?.(1); a[\"b\"](1); f(1)"},
    RewriteCase{"1.5.toFixed(1)", "1.5.toFixed(1)"},
    RewriteCase{"s = 'o.f(1)'; // o.f(1)\n", "s = 'o.f(1)'; // o.f(1)\n"},
    RewriteCase{"x = new Foo\no.f()", "x = new Foo\no" CM0 "(\"f\")"},
    RewriteCase{"o.f(", "o.f("}));
#undef CM3
#undef CM2
#undef CM1
#undef CM0
#undef CM

TEST(MemberCallRewriter, KeepsLineBreaks)
{
    const std::string out = rewriteHostAccess("o\n.\nName\n(k,\n1)\nbad(");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5);
    EXPECT_EQ(out, "o\n[\"call member 2\"](\"Name\", \n\nk,\n1)\nbad(");
}

class LoopStepRewriterTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(LoopStepRewriterTest, Rewrites)
{
    EXPECT_EQ(rewriteHostAccess(GetParam().source, "step"), GetParam().expected) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopStepRewriterTest, ::testing::Values(
    RewriteCase{"while (a < b) x++;", "while (step() && (a < b)) x++;"},
    RewriteCase{"do { x(); } while (f(1))", "do { x(); } while (step() && (f(1)))"},
    RewriteCase{"for (;;) {}", "for (; step();) {}"},
    RewriteCase{"for (i = 0; i < n; ++i) s += i", "for (i = 0; step() && (i < n); ++i) s += i"},
    RewriteCase{"for (var f = function () { a; b; }; g(); ) {}", "for (var f = function () { a; b; }; step() && (g()); ) {}"},
    RewriteCase{"while (o.more()) o.next()",
                "while (step() && (o[\"call member 0\"](\"more\"))) o[\"call member 0\"](\"next\")"},
    // loops that end by themselves, and words that only look like loops
    RewriteCase{"for (var k in o) {} for (const v of list) {}", "for (var k in o) {} for (const v of list) {}"},
    RewriteCase{"s = 'while (1)'; /* for (;;) */ q.for", "s = 'while (1)'; /* for (;;) */ q.for"},
    RewriteCase{"while (", "while ("}));
