// The keyed-put pre-pass: which assignment targets it rewrites, and what it must leave alone.
#include "platform/script/jscript/KeyedPutRewriter.h"

#include <gtest/gtest.h>

#include <algorithm>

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
