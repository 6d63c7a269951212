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
    EXPECT_EQ(rewriteHostAccess(GetParam().source).text, GetParam().expected) << GetParam().source;
}

#define C0 "?.__quillpadCall0"
#define C1 "?.__quillpadCall1"
#define C2 "?.__quillpadCall2"
#define C3 "?.__quillpadCall3"
#define CN "?.__quillpadCall"
#define R "__quillpadReceiver"
INSTANTIATE_TEST_SUITE_P(Cases, MemberCallRewriterTest, ::testing::Values(
    // member calls, nested ones and chains: a name is asked as it is, anything else once
    RewriteCase{"pages.Page(0)", "(pages" C1 "Page ?? pages).Page(0)"},
    RewriteCase{"o.f()", "(o" C0 "f ?? o).f()"},
    RewriteCase{"this.f(1)", "(this" C1 "f ?? this).f(1)"},
    RewriteCase{"a.b.c(d.e(1), 2).g()",
                "((" R " = ((" R " = a.b)" C2 "c ?? " R ").c((d" C1 "e ?? d).e(1), 2))" C0 "g ?? " R ").g()"},
    RewriteCase{"f(x).m(1)[2].n()", "((" R " = ((" R " = f(x))" C1 "m ?? " R ").m(1)[2])" C0 "n ?? " R ").n()"},
    RewriteCase{"return (a).b(1)", "return ((" R " = (a))" C1 "b ?? " R ").b(1)"},
    // the count: commas inside brackets and a trailing one do not count; a spread or many
    // arguments take the uncounted form
    RewriteCase{"o.f([b, c], {d: 1, e: 2}, g(h, i))", "(o" C3 "f ?? o).f([b, c], {d: 1, e: 2}, g(h, i))"},
    RewriteCase{"o.f(a, b,)", "(o" C2 "f ?? o).f(a, b,)"},
    RewriteCase{"o.f(a, b, c, d)", "(o" CN "f ?? o).f(a, b, c, d)"},
    RewriteCase{"o.b(x, ...xs)", "(o" CN "b ?? o).b(x, ...xs)"},
    // a call on a keyed put's value or keys, and the keyed put itself
    RewriteCase{"o.K(o.f()) = p.g()", "o[\"keyed put\"](\"K\", (o" C0 "f ?? o).f()).value = (p" C0 "g ?? p).g()"},
    // a call that starts a line ends the statement before it where the line break did
    RewriteCase{"x = new Foo\no.f()", "x = new Foo\n;(o" C0 "f ?? o).f()"},
    RewriteCase{"a = b[1]\no.f()\n", "a = b[1]\n;(o" C0 "f ?? o).f()\n"},
    RewriteCase{"if (a)\n  o.f()\nelse\n  o.g()", "if (a)\n  (o" C0 "f ?? o).f()\nelse\n  (o" C0 "g ?? o).g()"},
    RewriteCase{"return\no.f()", "return\n(o" C0 "f ?? o).f()"},
    RewriteCase{"x = a +\no.f()", "x = a +\n(o" C0 "f ?? o).f()"},
    // under `with` a name may be a member of the object: it is read once
    RewriteCase{"with (p) q.f()", "with (p) ((" R " = q)" C0 "f ?? " R ").f()"},
    // what stays: constructors, super, optional chains, computed and plain calls, literals,
    // what the pass cannot tell apart, text
    RewriteCase{"new a.b.C(1)", "new a.b.C(1)"},
    RewriteCase{"new (a.B)(1)", "new (a.B)(1)"},
    RewriteCase{"new a.b(1).c.D()", "new a.b(1).c.D()"},
    RewriteCase{"super.m(1)", "super.m(1)"},
    RewriteCase{"a?.b(1); a.b?.(1); a[\"b\"](1); f(1)", "a?.b(1); a.b?.(1); a[\"b\"](1); f(1)"},
    RewriteCase{"a?.b.f(1)", "a?.b.f(1)"},
    RewriteCase{"'s'.charAt(0) + /x/.test(s) + [1].join()", "'s'.charAt(0) + /x/.test(s) + [1].join()"},
    RewriteCase{"1.5.toFixed(1)", "1.5.toFixed(1)"},
    RewriteCase{"x = function () {}.call(y); this.#p.f()", "x = function () {}.call(y); this.#p.f()"},
    RewriteCase{"s = 'o.f(1)'; // o.f(1)\n", "s = 'o.f(1)'; // o.f(1)\n"},
    RewriteCase{"o.f(", "o.f("}));

// Legacy octal escapes, which the engine refuses, as hexadecimal ones; other escapes stay.
INSTANTIATE_TEST_SUITE_P(Escapes, MemberCallRewriterTest, ::testing::Values(
    RewriteCase{"s = \"\\101\\0\\08\\8\\\\101\"", "s = \"\\x41\\0\\x0088\\\\101\""},
    RewriteCase{"s = '\\377\\400\\1x'", "s = '\\xFF\\x200\\x01x'"},
    RewriteCase{"s = '\\n\\x41\\u0041\\'\\0'", "s = '\\n\\x41\\u0041\\'\\0'"},
    RewriteCase{"r = /\\1/; t = `\\n`; // \"\\1\"", "r = /\\1/; t = `\\n`; // \"\\1\""}));
#undef R
#undef CN
#undef C3
#undef C2
#undef C1
#undef C0

TEST(MemberCallRewriter, KeepsLineBreaks)
{
    const std::string out = rewriteHostAccess("o\n.\nName\n(k,\n1)\nbad(").text;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5);
    EXPECT_EQ(out, "(o?.__quillpadCall2Name ?? o)\n.\nName\n(k,\n1)\nbad(");
}

// A column of the compiled text, as the engine reports it, names the column of the source:
// the marked text (which both hold once) at its own place, a column inside inserted text the
// start of what the insertion stands before.
TEST(MemberCallRewriter, MapsColumnsBackToTheSource)
{
    const struct {
        const char *source;
        const char *marked;
        int expected;
    } cases[] = {
        {"x = 1; a.b(1).c(2); y = (", "y = (", 21},
        {"s = '\\101' + o.f(q) + 'ok'", "'ok'", 23},
        {"line one\nthis.f(1); a.g(2); z", "z", 20},
        {"o.K(p.f()) = v; w", "w", 17},
    };
    for (const auto &c : cases) {
        const jscript::RewrittenScript out = rewriteHostAccess(c.source, "step()");
        const std::string_view text = out.text;
        const size_t at = text.find(c.marked);
        ASSERT_NE(at, std::string_view::npos) << c.source;
        const size_t lineStart = text.rfind('\n', at) == std::string_view::npos ? 0 : text.rfind('\n', at) + 1;
        const int line = 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
        EXPECT_EQ(out.sourceColumn(c.source, line, int(at - lineStart) + 1), c.expected) << c.source;
    }
    // Inside the check put before a receiver: the receiver's first column.
    const jscript::RewrittenScript out = rewriteHostAccess("  a.b.f(1)");
    EXPECT_EQ(out.sourceColumn("  a.b.f(1)", 1, 5), 3);
}

class LoopStepRewriterTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(LoopStepRewriterTest, Rewrites)
{
    EXPECT_EQ(rewriteHostAccess(GetParam().source, "step()").text, GetParam().expected) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopStepRewriterTest, ::testing::Values(
    RewriteCase{"while (a < b) x++;", "while (step() && (a < b)) x++;"},
    RewriteCase{"do { x(); } while (f(1))", "do { x(); } while (step() && (f(1)))"},
    RewriteCase{"for (;;) {}", "for (; step();) {}"},
    RewriteCase{"for (i = 0; i < n; ++i) s += i", "for (i = 0; step() && (i < n); ++i) s += i"},
    RewriteCase{"for (var f = function () { a; b; }; g(); ) {}", "for (var f = function () { a; b; }; step() && (g()); ) {}"},
    RewriteCase{"while (o.more()) o.next()",
                "while (step() && ((o?.__quillpadCall0more ?? o).more())) (o?.__quillpadCall0next ?? o).next()"},
    // loops that end by themselves, and words that only look like loops
    RewriteCase{"for (var k in o) {} for (const v of list) {}", "for (var k in o) {} for (const v of list) {}"},
    RewriteCase{"s = 'while (1)'; /* for (;;) */ q.for", "s = 'while (1)'; /* for (;;) */ q.for"},
    RewriteCase{"while (", "while ("}));
