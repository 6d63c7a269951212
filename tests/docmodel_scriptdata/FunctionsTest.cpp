// Script functions: the generated texts per language, the name rule, parsing a function
// from text, the language name, and the chunks with their index-shifted bodies.
#include "ScriptDataSupport.h"

#include "docmodel/TMapFunctions.h"

#include <gtest/gtest.h>

namespace {

TMapFunction function(std::string name, std::string params, std::string body)
{
    TMapFunction f(std::move(name));
    f.Params = std::move(params);
    f.Body = std::move(body);
    return f;
}

// Line `n` (from 1) of a text whose lines end in CR LF.
std::string lineOf(const std::string &text, int n)
{
    size_t start = 0;
    for (int i = 1; i < n; ++i) start = text.find("\r\n", start) + 2;
    return text.substr(start, text.find("\r\n", start) - start);
}

TEST(ScriptFunctions, GeneratedTextsPerLanguage)
{
    const TMapFunction f = function("Calc", "a, b", "x = 1\r\ny = 2");
    struct Case {
        std::int32_t language;
        const char *source, *header, *footer;
    };
    const Case cases[] = {
        {0, "function Calc(a, b)\r\n{\r\nx = 1\r\ny = 2\r\n}\r\n", "function Calc(a, b)\r\n{", "}"},
        {1, "Function Calc(a, b)\r\n \r\nx = 1\r\ny = 2\r\nEnd Function\r\n", "Function Calc(a, b)\r\n ",
         "End Function"},
        {7, "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(f.SourceText(c.language), c.source) << c.language;
        EXPECT_EQ(f.HeaderText(c.language), c.header) << c.language;
        EXPECT_EQ(f.FooterText(c.language), c.footer) << c.language;
    }
    // Body line n is line n + 2 of the source in both languages.
    for (std::int32_t language : {0, 1}) {
        EXPECT_EQ(lineOf(f.SourceText(language), 3), "x = 1") << language;
        EXPECT_EQ(lineOf(f.SourceText(language), 4), "y = 2") << language;
    }
}

TEST(ScriptFunctions, NameRule)
{
    TMapFunctions list;
    ASSERT_EQ(list.Add("Main"), 0);
    struct Case {
        const char *name;
        bool valid;
    };
    const Case cases[] = {
        {"", false}, {"a-b", false}, {"Main", false}, {"a b", false}, {"\xCF\xF3\xF1\xEA", false}, // "Пуск"
        {"_x", true}, {"1x", true}, {"main", true}, {"Main2", true},
    };
    for (const Case &c : cases) EXPECT_EQ(list.IsValidName(c.name), c.valid) << c.name;
}

TEST(ScriptFunctions, AddFindDelete)
{
    TMapFunctions list;
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.Add("b"), 1);
    EXPECT_EQ(list.Add("a"), -1);
    EXPECT_EQ(list.get_Count(), 2);
    EXPECT_EQ(list.Add(""), 2); // only a duplicate is refused here
    EXPECT_EQ(list.IndexOfName("b"), 1);
    EXPECT_EQ(list.IndexOfName("B"), -1);
    EXPECT_EQ(list.get_Items(2)->Name, "");
    EXPECT_EQ(list.get_Items(3), nullptr);
    EXPECT_EQ(list.get_Items(-1), nullptr);
    list.Delete(5);
    list.Delete(-1);
    EXPECT_EQ(list.get_Count(), 3);
    list.Delete(0);
    EXPECT_EQ(list.get_Items(0)->Name, "b");
}

TEST(ScriptFunctions, AddFromText)
{
    struct Case {
        const char *text;
        int index;
        const char *name = "", *params = "", *body = "";
    };
    const Case cases[] = {
        {"Calc(a, b) {return a + b;}", 0, "Calc", "a, b", "return a + b;"},
        // The whole body, also when it holds a block of its own.
        {"Loop(n)\r\n{\r\nif (n) { n--; }\r\nreturn n;\r\n}", 0, "Loop", "n", "\r\nif (n) { n--; }\r\nreturn n;\r\n"},
        {"  \r\nTrim () {}", 0, "Trim", "", ""},
        {"function Named(x){x}", 0, "function Named", "x", "x"},
        {"NoParen {}", -1},
        {"NoClose( {}", -1},
        {"NoBrace()", -1},
        {"NoEnd() {", -1},
        {"Backwards() } {", -1},
    };
    for (const Case &c : cases) {
        TMapFunctions list;
        EXPECT_EQ(list.AddFromText(c.text), c.index) << c.text;
        if (c.index < 0) {
            EXPECT_EQ(list.get_Count(), 0) << c.text;
            continue;
        }
        const TMapFunction &f = *list.get_Items(c.index);
        EXPECT_EQ(f.Name, c.name) << c.text;
        EXPECT_EQ(f.Params, c.params) << c.text;
        EXPECT_EQ(f.Body, c.body) << c.text;
    }
    TMapFunctions list;
    list.Add("Calc");
    EXPECT_EQ(list.AddFromText("Calc(a){}"), -1);
    EXPECT_EQ(list.get_Count(), 1);
}

TEST(ScriptFunctions, LanguageName)
{
    TMapFunctions list;
    EXPECT_EQ(list.get_LanguageName(), "JScript");
    list.set_LanguageName("VBScript");
    EXPECT_EQ(list.language(), 1);
    EXPECT_EQ(list.get_LanguageName(), "VBScript");
    for (const char *other : {"jscript", "JavaScript", ""}) {
        list.set_LanguageName(other);
        EXPECT_EQ(list.language(), 1) << other;
    }
    list.set_LanguageName("JScript");
    EXPECT_EQ(list.language(), 0);
    list.setLanguage(7);
    EXPECT_EQ(list.get_LanguageName(), "JScript");
}

// ---- Chunks --------------------------------------------------------------------------------

TEST(ScriptFunctionChunks, BodyIsStoredShiftedByIndex)
{
    const Bytes expected = Fixture()
                               .chunk(chunktag::Function,
                                      Fixture().text("f").text("x").i32(3).raw({0x61, 0x63, 0x65}).bytes)
                               .bytes;
    EXPECT_EQ(written(function("f", "x", "abc")), expected);
    TMapFunction back;
    EXPECT_EQ(readInto(back, expected), std::int64_t(expected.size()));
    EXPECT_EQ(back.Name, "f");
    EXPECT_EQ(back.Params, "x");
    EXPECT_EQ(back.Body, "abc");

    // 0xFF at index 1 is stored as 0x00, which is restored before the text is cut at a zero.
    const Bytes wrapped = written(function("g", "", "a\xFF"));
    EXPECT_EQ(wrapped[wrapped.size() - 1], 0x00);
    readInto(back, wrapped);
    EXPECT_EQ(back.Body, "a\xFF");
}

TEST(ScriptFunctionChunks, OlderTagAndTextsCutAtZero)
{
    TMapFunction f;
    const Bytes older = Fixture()
                            .chunk(chunktag::FunctionV1,
                                   Fixture().text(std::string_view("na\0me", 5)).text("").i32(3).raw({0x61, 0x63, 0x65}).bytes)
                            .bytes;
    readInto(f, older);
    EXPECT_EQ(f.Name, "na");
    EXPECT_EQ(f.Body, "ace"); // stored as it is

    TMapFunction kept = function("keep", "p", "b");
    const Bytes other = Fixture().chunk(0x80010003, Fixture().text("zz").bytes).bytes;
    EXPECT_EQ(readInto(kept, other), std::int64_t(other.size()));
    EXPECT_EQ(kept.Name, "keep");
}

TEST(ScriptFunctionChunks, ListRoundTrip)
{
    TMapFunctions list;
    list.setLanguage(1);
    list.AddFromText("One(a){x = \"\xC4\xE0\"}");
    list.Add("Two");
    const Bytes bytes = written(list);
    EXPECT_EQ(bytes.size(), size_t(8 + 8 + (8 + 12 + 3 + 1 + 8) + (8 + 12 + 3)));

    TMapFunctions back;
    back.Add("stale");
    EXPECT_EQ(readInto(back, bytes), std::int64_t(bytes.size()));
    EXPECT_EQ(back.language(), 1);
    ASSERT_EQ(back.get_Count(), 2);
    EXPECT_EQ(back.get_Items(0)->Body, "x = \"\xC4\xE0\"");
    EXPECT_EQ(back.get_Items(1)->Name, "Two");
    EXPECT_EQ(written(back), bytes);
}

TEST(ScriptFunctionChunks, ListReadingIsBounded)
{
    const Bytes one = written(function("a", "", "b"));
    struct Case {
        const char *what;
        Bytes bytes;
        int count;
        bool damaged;
    };
    const Case cases[] = {
        {"another tag", Fixture().chunk(0x80020002, Fixture().i32(0).i32(1).raw(one).bytes).bytes, 0, false},
        {"language kept as read", Fixture().chunk(chunktag::Functions, Fixture().i32(7).i32(1).raw(one).bytes).bytes, 1,
         false},
        // The list fails (its parent passes over it) but keeps what it read.
        {"count beyond the body", Fixture().chunk(chunktag::Functions, Fixture().i32(0).i32(2).raw(one).bytes).bytes, 1,
         true},
        {"huge count", Fixture().chunk(chunktag::Functions, Fixture().i32(0).i32(0x7FFFFFFF).raw(one).bytes).bytes, 0,
         true},
        {"negative count", Fixture().chunk(chunktag::Functions, Fixture().i32(0).i32(-1).bytes).bytes, 0, true},
        {"second child runs past the list",
         Fixture().chunk(chunktag::Functions, Fixture().i32(0).i32(2).raw(one).u32(chunktag::Function).i32(50).bytes).bytes,
         1, true},
        // A function whose fields do not fit is dropped, and the list goes on after it.
        {"text length past the chunk",
         Fixture().chunk(chunktag::Functions,
                         Fixture().i32(0).i32(2).chunk(chunktag::Function, Fixture().i32(1000).str("ab").bytes).raw(one).bytes)
             .bytes,
         1, true},
    };
    for (const Case &c : cases) {
        TMapFunctions list;
        list.Add("old");
        bool damaged = false;
        const std::int64_t next = readInto(list, c.bytes, &damaged);
        EXPECT_TRUE(next == std::int64_t(c.bytes.size()) || (c.damaged && next == 0)) << c.what;
        EXPECT_EQ(list.get_Count(), c.count) << c.what;
        EXPECT_EQ(damaged, c.damaged) << c.what;
    }
}

} // namespace
