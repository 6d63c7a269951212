// Reported run-time lines mapped back to the function's body, and the error box's lines.
#include "IdeFixture.h"

#include "codeedit/KivQuillpad.h"
#include "docmodel/TracedCopy.h"
#include "ide/RuntimeLink.h"

#include <QListWidget>
#include <QTabWidget>

using runtimeerrors::OwnLineOf;

TEST(RuntimeErrors, JScriptCopyNumbering)
{
    TMapFunction f("f");
    f.Body = "a = 1;\r\nb = 2;";
    const std::string source = f.SourceText(0);
    // Copy: header, "{", trace 1, a = 1;, trace 2, b = 2;, trace 3, "}".
    const std::pair<int, int> cases[] = {{4, 1}, {6, 2}, {8, 3}, {3, 4}, {5, 4}, {1, -1}, {2, 0}, {99, 4}};
    for (auto [reported, own] : cases) EXPECT_EQ(OwnLineOf(source, 0, reported), own) << reported;
}

TEST(RuntimeErrors, VBScriptCopyNumbering)
{
    TMapFunction f("f");
    f.Body = "x = 1:\r\ny = 2";
    const std::string source = f.SourceText(1);
    // Copy: header, trace 0, the blank line, x = 1:, trace 2, y = 2, "End Function".
    const std::pair<int, int> cases[] = {{4, 1}, {6, 2}, {7, 3}, {5, 4}, {2, 4}, {1, -1}};
    for (auto [reported, own] : cases) EXPECT_EQ(OwnLineOf(source, 1, reported), own) << reported;
}

TEST(RuntimeErrors, LineEndsAreTestedExactly)
{
    TMapFunction f("g");
    f.Body = "a = 1; \r\n// note */\r\nb();";
    const std::string source = f.SourceText(0);
    // "a = 1; " ends in a blank: no trace after it; "// note */" has one.
    EXPECT_EQ(OwnLineOf(source, 0, 4), 1);
    EXPECT_EQ(OwnLineOf(source, 0, 5), 2);
    EXPECT_EQ(OwnLineOf(source, 0, 7), 3);
}

using ReportTest = IdeFixture;

TEST_F(ReportTest, ReportsBecomeErrorBoxLinesThatOpenTheFunction)
{
    TMapFunctions *functions = document()->scriptData()->Functions();
    TMapFunction *f = functions->get_Items(functions->Add("Main"));
    f->Body = "a = 1;\r\nb = 2;";
    EXPECT_LE(editor->errorBoxHeight(), 1);

    // Through the sink, as the run-time reaches it.
    void *object = nullptr;
    ASSERT_EQ(main->classFactory()->CreateInstance(nullptr, IID_IXUMADebug, &object), S_OK);
    auto *sink = static_cast<IXUMADebug *>(object);
    BSTR empty = SysAllocString(u""), description = SysAllocString(u"ошибка"), name = SysAllocString(u"Main");
    sink->OnError(empty, description, empty, 6, 0, name);
    sink->OnError(empty, description, empty, 99, 0, empty);
    SysFreeString(empty);
    SysFreeString(description);
    SysFreeString(name);
    sink->Release();

    EXPECT_EQ(editor->errorBoxHeight(), 50);
    ASSERT_EQ(editor->ErrorBox->count(), 2);
    EXPECT_EQ(editor->ErrorBox->item(0)->text(), "Main:2:   ERROR: ошибка");
    // The second report names no function: it shows the first one's function and line.
    EXPECT_EQ(editor->ErrorBox->item(1)->text(), "Main:2:   ERROR: ошибка");
    EXPECT_EQ(editor->ErrorBox->currentRow(), 1);
    EXPECT_EQ(editor->CurrentFunction, "Main");
    EXPECT_EQ(editor->PageControl1->currentIndex(), TMapWin::CodePageIndex);
    EXPECT_EQ(editor->CodeEditor->model().markedLine(), 1); // line 2, counted from 0

    main->ReportError("gone", 5, "Missing");
    EXPECT_EQ(editor->ErrorBox->item(2)->text(), "Missing:0:   ERROR: gone");
}
