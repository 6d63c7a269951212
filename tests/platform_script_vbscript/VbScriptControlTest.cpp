// VBScript through the Script Control, as the document-type pipeline drives it.
#include "VbTestHost.h"

#include "platform/script/ScriptControl.h"

#include <gtest/gtest.h>

namespace {

TEST(VbScriptControl, PipelineSequence)
{
    script::ScriptControl control;
    ASSERT_TRUE(control.set_Language("vbscript"));
    EXPECT_EQ(control.Language(), "VBScript");
    control.set_Timeout(-1);
    int errors = 0;
    control.setOnError([&] {
        ++errors;
        control.Error().Clear();
    });
    // Procedures come before the object they use: names bind when the code runs.
    ASSERT_TRUE(control.AddCode("Sub Main()\n  editor.Print \"main \" & Helper(2)\nEnd Sub"));
    ASSERT_TRUE(control.AddCode("Function Helper(n)\n  Helper = n * 21\nEnd Function"));
    auto *editor = new TTestHost;
    ASSERT_TRUE(control.AddObject("editor", editor));
    EXPECT_TRUE(control.hasProcedure("Main"));
    EXPECT_TRUE(control.hasProcedure("main")); // VBScript names ignore case
    EXPECT_FALSE(control.hasProcedure("Other"));
    ASSERT_TRUE(control.Run("Main"));
    EXPECT_EQ(editor->printed, std::vector<std::string>{"main 42"});
    EXPECT_EQ(errors, 0);
    editor->Release();
}

TEST(VbScriptControl, ErrorsNameTheirBlockAndLine)
{
    script::ScriptControl control;
    ASSERT_TRUE(control.set_Language("VBScript"));
    ASSERT_TRUE(control.AddCode("Dim a"));
    ASSERT_TRUE(control.AddCode("Sub Fails\n  a = 1\n  a = a / 0\nEnd Sub"));
    EXPECT_FALSE(control.Run("Fails"));
    EXPECT_EQ(control.Error().Number(), HRESULT(0x800A000Bu)); // division by zero, in VBScript's facility
    EXPECT_EQ(control.Error().Block(), 1);
    EXPECT_EQ(control.Error().Line(), 3);
    EXPECT_EQ(control.Error().Text(), "  a = a / 0");
    EXPECT_EQ(control.Error().Source(), "VBScript runtime error");

    EXPECT_FALSE(control.AddCode("x = (1"));
    EXPECT_EQ(control.Error().Number(), HRESULT(0x800A03EEu));
    EXPECT_EQ(control.Error().Block(), 2);
    EXPECT_EQ(control.Error().Line(), 1);
    EXPECT_EQ(control.Error().Column(), 7);
    EXPECT_EQ(control.Error().Description(), "Expected ')'");
}

TEST(VbScriptControl, StopEndsARunawayScript)
{
    script::ScriptControl control;
    ASSERT_TRUE(control.set_Language("VBScript"));
    control.set_Timeout(100);
    EXPECT_FALSE(control.AddCode("Do\nLoop"));
    EXPECT_EQ(control.Error().Description(), "Script timed out");
    ASSERT_TRUE(control.Reset());
    EXPECT_TRUE(control.AddCode("x = 1"));
}

} // namespace
