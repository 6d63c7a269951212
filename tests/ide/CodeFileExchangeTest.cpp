// Taking a function body back out of an exported code file, and the export file names.
#include "ide/CodeFileExchange.h"

#include <gtest/gtest.h>

using codefile::ImportBody;
using codefile::ImportStatus;

TEST(CodeFileExchange, ExportNamesGetTheLanguagesExtension)
{
    EXPECT_EQ(codefile::ExportFileName("/d/a.txt", 0), "/d/a.js");
    EXPECT_EQ(codefile::ExportFileName("/d/b", 0), "/d/b.js");
    EXPECT_EQ(codefile::ExportFileName("/d/b.x/c", 1), "/d/b.x/c.vbs");
    EXPECT_EQ(codefile::ExportFileName("/d/c.js", 7), "/d/c.txt");
    EXPECT_EQ(codefile::FilterFor(0), "JScripts (*.js)|*.js");
    EXPECT_EQ(codefile::FilterFor(1), "VBScripts (*.vbs)|*.vbs");
    EXPECT_EQ(codefile::FilterFor(-1), "All files|*.*");
}

TEST(CodeFileExchange, ImportRulesByLanguage)
{
    struct Case {
        const char *text;
        int language;
        ImportStatus status;
        const char *body;
    } cases[] = {
        // An exported JScript function: the body gains the rest of "{" line and the break before "}".
        {"function f(a)\r\n{\r\nx = 1;\r\n}", 0, ImportStatus::Ok, "\r\nx = 1;\r\n"},
        // Blocks inside the body stay whole: the body runs to the last "}".
        {"function f()\r\n{\r\nif (a) { b(); }\r\n}", 0, ImportStatus::Ok, "\r\nif (a) { b(); }\r\n"},
        {"Function f()\r\n \r\nx = 1\r\nEnd Function", 1, ImportStatus::Ok, " \r\nx = 1\r\n"},
        {"function f() { x; }", 0, ImportStatus::NoHeaderLine, ""},
        {"header\r\nno braces here", 0, ImportStatus::FormatError, ""},
        {"header\r\n{ never closed", 0, ImportStatus::FormatError, ""},
        {"header\r\nx = 1\r\n", 1, ImportStatus::FormatError, ""},
        {"header\r\nanything", 5, ImportStatus::LanguageWithoutRule, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = ImportBody(c.text, c.language);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.body, c.body);
    }
}

TEST(CodeFileExchange, TextEndsAtTheFirstNul)
{
    const std::string text("h\r\n{a}\0}", 8);
    const auto result = ImportBody(text, 0);
    EXPECT_EQ(result.status, ImportStatus::Ok);
    EXPECT_EQ(result.body, "a");
}
