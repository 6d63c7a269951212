// Scripts reach a map document through qpscript --document: the same script in JScript and in
// VBScript drives the document's member tables, and what a script saves is read back by the
// document model.
#include "QpScriptRunner.h"

#include "docmodel/DocMessages.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapPages.h"
#include "platform/text/Cp1251.h"

#include <QString>

#include <functional>

namespace {

// One behaviour written in both languages; both must print `expected`.
struct Scripts {
    const char *jscript;
    const char *vbscript;
};

// Holds the document's first reference.
struct DocumentRef {
    TMapDocument *doc = new TMapDocument;
    ~DocumentRef() { doc->Release(); }
    TMapDocument *operator->() const { return doc; }
};

class DocumentScriptTest : public QpScriptRunner {
protected:
    // Runs the script of each language with `args` before the script file; both must succeed
    // and print `expected`. `before` and `after` run around each language's run (to make the
    // document it opens and to check what it saved).
    void runBoth(const Scripts &scripts, const QStringList &args, const QString &expected,
                 const std::function<void()> &after = {}, const std::function<void()> &before = {})
    {
        for (const auto &[name, code] : {std::pair{"script.js", scripts.jscript}, std::pair{"script.vbs", scripts.vbscript}}) {
            SCOPED_TRACE(name);
            if (before) before();
            write(name, code);
            const Outcome o = run(args + QStringList{name});
            EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
            EXPECT_EQ(o.out, expected);
            EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
            if (after) after();
        }
    }

};

std::string text(const char *utf8)
{
    return cp1251::fromUtf8(utf8);
}

TEST_F(DocumentScriptTest, ScriptBuildsADocumentThatTheModelReadsBack)
{
    const Scripts build{
        R"(var doc = Document;
doc.Params.Value("Map name") = "Тестовая карта";
doc.Params.Value(3) = 25000;
var pages = doc.Pages;
pages.Add(637103200, 100);
var second = pages.Page(pages.Add(637103200, 250));
second.Params.Value("PageName") = "Вторая";
second.Map.Add();
second.Map.Add();
pages.CurrentPage = 0;
var marks = doc.CommMarks;
var mark = marks.Items(marks.Add());
mark.Params.Value("MarkName") = "Колодец";
mark.AddFigure(1, 0, 0, 10, 10, 0, 0, 0, 0, 255, -1, 1);
mark.AddFigure(2, 2, 2, 8, 8, 0, 0, 0, 0, 0, 0xFF0000, 2);
WScript.Echo(pages.Count, pages.CurrentPage, marks.Count, mark.FiguresCount);
)",
        R"(Set doc = Document
doc.Params.Value("Map name") = "Тестовая карта"
doc.Params.Value(3) = 25000
Set pages = doc.Pages
pages.Add 637103200, 100
Set second = pages.Page(pages.Add(637103200, 250))
second.Params.Value("PageName") = "Вторая"
second.Map.Add
second.Map.Add
pages.CurrentPage = 0
Set marks = doc.CommMarks
Set mark = marks.Items(marks.Add())
mark.Params.Value("MarkName") = "Колодец"
mark.AddFigure 1, 0, 0, 10, 10, 0, 0, 0, 0, 255, -1, 1
mark.AddFigure 2, 2, 2, 8, 8, 0, 0, 0, 0, 0, &HFF0000, 2
WScript.Echo pages.Count, pages.CurrentPage, marks.Count, mark.FiguresCount
)"};
    runBoth(build, {"--document", "-", "--save", "built.vmd"}, "2 0 1 2\n", [&] {
        DocumentRef saved;
        ASSERT_EQ(saved->Open(dir.filePath("built.vmd")), TMapDocument::LoadOk);
        EXPECT_EQ(saved->values()->GetValue(TMapDocument::MapName), text("Тестовая карта"));
        EXPECT_EQ(saved->values()->GetValue(TMapDocument::Scale), "25000");
        EXPECT_EQ(saved->values()->GetValue(TMapDocument::Autor), "Undefined");
        EXPECT_EQ(saved->values()->GetValue(TMapDocument::Guid).size(), 38u);
        TMapPages &pages = *saved->pages();
        ASSERT_EQ(pages.get_Count(), 2);
        EXPECT_EQ(pages.get_CurrentPage(), 0);
        EXPECT_EQ(pages.get_Page(0)->get_LayerCount(), 0);
        const TMapPage &second = *pages.get_Page(1);
        EXPECT_EQ(second.radius(), 637103200);
        EXPECT_EQ(second.discret(), 250);
        EXPECT_EQ(second.values()->GetValueByName("PageName"), text("Вторая"));
        EXPECT_EQ(second.get_LayerCount(), 2);
        ASSERT_EQ(saved->commMarks()->get_Count(), 1);
        const TMapMark &mark = *saved->commMarks()->get_Items(0);
        EXPECT_EQ(mark.values()->GetValueByName("MarkName"), text("Колодец"));
        ASSERT_EQ(mark.get_FiguresCount(), 2);
    });
}

TEST_F(DocumentScriptTest, ScriptReadsAndChangesAnOpenedDocument)
{
    const QString path = dir.filePath("map.vmd");
    std::string guid;
    const auto makeDocument = [&] {
        DocumentRef doc;
        doc->values()->SetValue(TMapDocument::MapName, text("Район"));
        doc->pages()->Add(637103200, 100);
        doc->pages()->get_Page(0)->AddLayer();
        guid = doc->values()->GetValue(TMapDocument::Guid);
        ASSERT_EQ(doc->SaveToFile(path), TMapDocument::SaveOk);
    };
    const Scripts edit{
        R"(var pages = Document.Pages;
var page = pages.Page(0);
WScript.Echo(Document.Params.Value("Map name"), pages.Count, page.Map.Count, page.Radius);
Document.Params.Value("Autor") = "Сценарий";
page.Map.Add();
)",
        R"(Set pages = Document.Pages
Set page = pages.Page(0)
WScript.Echo Document.Params.Value("Map name"), pages.Count, page.Map.Count, page.Radius
Document.Params.Value("Autor") = "Сценарий"
page.Map.Add
)"};
    // The document is saved over the file it was opened from.
    const auto checkSaved = [&] {
        DocumentRef saved;
        ASSERT_EQ(saved->Open(path), TMapDocument::LoadOk);
        EXPECT_EQ(saved->values()->GetValue(TMapDocument::Autor), text("Сценарий"));
        EXPECT_EQ(saved->values()->GetValue(TMapDocument::Guid), guid);
        ASSERT_EQ(saved->pages()->get_Count(), 1);
        EXPECT_EQ(saved->pages()->get_Page(0)->get_LayerCount(), 2);
    };
    runBoth(edit, {"--document", path, "--save", path}, QStringLiteral("Район 1 1 637103200\n"), checkSaved,
            makeDocument);
}

TEST_F(DocumentScriptTest, DocumentsThatCannotBeOpenedOrSavedFailTheRun)
{
    write("echo.js", "WScript.Echo(Document.Pages.Count);\n");
    write("notmap.vmd", "not a map document");

    // A document that does not open stops the run before any script, with its message.
    Outcome o = run({"--document", "missing.vmd", "echo.js"});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
    EXPECT_EQ(o.err, QStringLiteral("missing.vmd: Ошибка открытия файла\n"));
    o = run({"--document", "notmap.vmd", "echo.js"});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, QStringLiteral("notmap.vmd: Неизвестный формат файла\n"));

    // A save that fails makes the exit code non-zero after the scripts ran.
    o = run({"--document", "-", "--save", "no/such/folder/out.vmd", "echo.js"});
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_EQ(o.out, QStringLiteral("0\n"));
    EXPECT_TRUE(o.err.contains(QStringLiteral("cannot save"))) << o.err.toStdString();

    // After a script error nothing is saved over the target.
    write("fails.js", "Document.Pages.Add(637103200, 100);\nmissing();\n");
    const QByteArray before = "keep me";
    write("target.vmd", before);
    o = run({"--document", "-", "--save", "target.vmd", "fails.js"});
    EXPECT_EQ(o.exitCode, 1);
    QFile target(dir.filePath("target.vmd"));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), before);

    // --save needs a document; every option needs its value.
    EXPECT_EQ(run({"--save", "out.vmd", "echo.js"}).exitCode, 2);
    EXPECT_EQ(run({"--document"}).exitCode, 2);
    EXPECT_EQ(run({"--document", "-", "--document", "-", "echo.js"}).exitCode, 2);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.vmd")));

    // Without --document scripts have no Document.
    o = run({"echo.js"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(o.err.startsWith(QStringLiteral("echo.js:1:"))) << o.err.toStdString();
}

} // namespace
