// The traced copy the run-time runs, and its numbering as the environment rebuilds it.
#include "docmodel/TMapFunctions.h"
#include "docmodel/TracedCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using runtimeerrors::OwnLineOf;
using runtimeerrors::TracedCopy;

namespace {

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    size_t position = 0;
    for (size_t end; (end = text.find("\r\n", position)) != std::string::npos; position = end + 2)
        out.push_back(text.substr(position, end - position));
    if (position < text.size()) out.push_back(text.substr(position));
    return out;
}

} // namespace

TEST(TracedCopy, TheCopiesOfTheTwoLanguages)
{
    TMapFunction js("f");
    js.Body = "a = 1;\r\nb = 2;";
    EXPECT_EQ(lines(TracedCopy(js.SourceText(0), "f", 0)),
              (std::vector<std::string>{"function f()", "{", "debug.TraceLine(\"f\",1);", "a = 1;",
                                        "debug.TraceLine(\"f\",2);", "b = 2;", "debug.TraceLine(\"f\",3);", "}"}));
    TMapFunction vb("f");
    vb.Body = "x = 1:\r\ny = 2";
    EXPECT_EQ(lines(TracedCopy(vb.SourceText(1), "f", 1)),
              (std::vector<std::string>{"Function f()", "debug.TraceLine \"f\",0:", " ", "x = 1:",
                                        "debug.TraceLine \"f\",2:", "y = 2", "End Function"}));
}

// Every body line, found in the copy, maps back to its own number: the copy the run-time
// makes and the numbering the environment rebuilds agree.
TEST(TracedCopy, EveryBodyLineOfTheCopyMapsBackToItself)
{
    const struct {
        int language;
        const char *body;
    } cases[] = {
        {0, "var a = 1;\r\nif (a) {\r\n  a = 2;\r\n}\r\n/* note */\r\nb = a\r\nc();"},
        {1, "Dim a: a = 1\r\nIf a Then\r\n  a = 2:\r\nEnd If\r\nc"},
        {0, ""},
    };
    for (const auto &c : cases) {
        TMapFunction f("g");
        f.Body = c.body;
        const std::string source = f.SourceText(c.language);
        const std::vector<std::string> copy = lines(TracedCopy(source, "g", c.language));
        const std::vector<std::string> body = lines(f.Body);
        size_t from = 2;
        for (size_t i = 0; i < body.size(); ++i) {
            size_t at = from;
            while (at < copy.size() && copy[at] != body[i]) ++at;
            ASSERT_LT(at, copy.size()) << c.body << " line " << i;
            EXPECT_EQ(OwnLineOf(source, c.language, std::int32_t(at + 1)), std::int32_t(i + 1)) << c.body;
            from = at + 1;
        }
    }
}
