// Scripts reach a map document through qpscript --document: the same script in JScript and in
// VBScript drives the document's member tables, and what a script saves is read back by the
// document model.
#include "QpScriptRunner.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "platform/text/Cp1251.h"
#include "tests/support/FailingDisk.h"

#include <QFileInfo>
#include <QString>

#include <functional>


namespace {

// One behaviour written in both languages; both must print `expected`.
struct Scripts {
    const char *jscript;
    const char *vbscript;
};

// How each engine reports a member's DISP_E_TYPEMISMATCH and DISP_E_BADPARAMCOUNT to the
// script: JScript gives the HRESULT as the error's number, VBScript its own error numbers.
struct ErrorNumbers {
    const char *mismatch;
    const char *badCount;
};
constexpr ErrorNumbers kJScriptErrors{"-2147352571", "-2147352562"};
constexpr ErrorNumbers kVBScriptErrors{"13", "450"};

// Holds the document's first reference.
struct DocumentRef {
    TMapDocument *doc = new TMapDocument;
    ~DocumentRef() { doc->Release(); }
    TMapDocument *operator->() const { return doc; }
};

class DocumentScriptTest : public QpScriptRunner {
protected:
    // Runs the script of each language with `args` before the script file; both must succeed
    // and print `expected`, where "{mismatch}" and "{badcount}" stand for the engine's error
    // numbers. `before` and `after` run around each language's run (to make the
    // document it opens and to check what it saved).
    void runBoth(const Scripts &scripts, const QStringList &args, const QString &expected,
                 const std::function<void()> &after = {}, const std::function<void()> &before = {})
    {
        const struct {
            const char *file;
            const char *code;
            ErrorNumbers errors;
        } languages[] = {{"script.js", scripts.jscript, kJScriptErrors}, {"script.vbs", scripts.vbscript, kVBScriptErrors}};
        for (const auto &language : languages) {
            SCOPED_TRACE(language.file);
            if (before) before();
            write(language.file, language.code);
            const Outcome o = run(args + QStringList{language.file});
            EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
            QString wanted = expected;
            wanted.replace(QStringLiteral("{mismatch}"), QLatin1String(language.errors.mismatch))
                .replace(QStringLiteral("{badcount}"), QLatin1String(language.errors.badCount));
            EXPECT_EQ(o.out.toStdString(), wanted.toStdString());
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
        // A mark made by a script gets its GUID when the library is read back.
        EXPECT_EQ(mark.values()->GetValueByName("GUID").size(), 38u);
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

TEST_F(DocumentScriptTest, TextsOfAWindows1251ScriptReachTheFileByteForByte)
{
    // "Карта", the byte 0x98 that the code page leaves undefined, and "№".
    const char *name = "\xca\xe0\xf0\xf2\xe0 \x98 \xb9";
    const std::string js = std::string("Document.Params.Value(\"Map name\") = \"") + name +
                           "\";\nWScript.Echo(Document.Params.Value(1).length);\n";
    const std::string vbs = std::string("Document.Params.Value(\"Map name\") = \"") + name +
                            "\"\nWScript.Echo Len(Document.Params.Value(1))\n";
    runBoth({js.c_str(), vbs.c_str()}, {"--document", "-", "--save", "named.vmd"}, "9\n", [&] {
        DocumentRef saved;
        ASSERT_EQ(saved->Open(dir.filePath("named.vmd")), TMapDocument::LoadOk);
        EXPECT_EQ(saved->values()->GetValue(TMapDocument::MapName), name);
    });
}

TEST_F(DocumentScriptTest, ArgumentsConvertAsTheMemberTablesSay)
{
    // Reals for integers truncate toward zero (-0.9 is page 0); texts and booleans for numbers
    // are type mismatches, before anything changes; puts that do not convert change nothing;
    // a wrong argument count or a put of a get-only member fails the call. A value put renders its value as text, which an
    // integer property then reads as a number ("2.9" is none).
    const Scripts conversions{
        R"(function outcome(f) { try { f(); return "ok"; } catch (e) { return "error " + e.number; } }
var pages = Document.Pages;
WScript.Echo(pages.Add(637103200.9, 250.9), pages.Add(637103200, 100));
var p = pages.Page(0.9);
WScript.Echo(p.Radius, p.Discret, pages.Page(-0.9).Discret, pages.Page(1.99).Discret);
pages.CurrentPage = 0.7;
WScript.Echo(pages.CurrentPage);
pages.CurrentPage = "1";
WScript.Echo(pages.CurrentPage);
p.Scale = 150.9;
p.BGColor = 255.5;
WScript.Echo(p.Scale, p.BGColor);
p.Scale = "200";
p.BGColor = "red";
WScript.Echo(p.Scale, p.BGColor);
WScript.Echo(outcome(function () { pages.Delete("0"); }), pages.Count);
WScript.Echo(outcome(function () { pages.Page(true); }));
WScript.Echo(outcome(function () { p.SetViewCoord(10, "20"); }));
WScript.Echo(outcome(function () { pages.Add(637103200); }), pages.Count);
WScript.Echo(outcome(function () { pages.Page(0, 1); }));
WScript.Echo(outcome(function () { pages.Count = 3; }), pages.Count);
var values = Document.Params;
values.Value(1) = 42;
values.Value("Autor") = true;
values.Value(1000001.9) = null;
WScript.Echo(values.Value("Map name"), values.Value(2.9), values.Value("DocType"));
var marks = Document.CommMarks;
var mark = marks.Items(marks.Add());
WScript.Echo(mark.AddFigure(1, 0.9, 0, 10, 10, 0, 0, 0, 0, 255, -1, 1),
             mark.AddFigure(1, "0", 0, 10, 10, 0, 0, 0, 0, 255, -1, 1), mark.FiguresCount);
values.Value("Scale") = "0x1F"; var hex = values.Value(3);
values.Value("Scale") = "abc"; var text = values.Value(3);
values.Value("Scale") = 2.9; var real = values.Value(3);
values.Value("Scale") = -7; var negative = values.Value(3);
values.Value("Scale") = ""; var blank = values.Value(3);
values.Value("No such") = 5;
WScript.Echo(hex, text, real, negative, blank, values.Value("No such"), values.Count);
)",
        R"(Set pages = Document.Pages
WScript.Echo pages.Add(637103200.9, 250.9), pages.Add(637103200, 100)
Set p = pages.Page(0.9)
WScript.Echo p.Radius, p.Discret, pages.Page(-0.9).Discret, pages.Page(1.99).Discret
pages.CurrentPage = 0.7
WScript.Echo pages.CurrentPage
pages.CurrentPage = "1"
WScript.Echo pages.CurrentPage
p.Scale = 150.9
p.BGColor = 255.5
WScript.Echo p.Scale, p.BGColor
p.Scale = "200"
p.BGColor = "red"
WScript.Echo p.Scale, p.BGColor
On Error Resume Next
pages.Delete "0"
WScript.Echo "error " & Err.Number, pages.Count : Err.Clear
x = pages.Page(True)
WScript.Echo "error " & Err.Number : Err.Clear
p.SetViewCoord 10, "20"
WScript.Echo "error " & Err.Number : Err.Clear
pages.Add 637103200
WScript.Echo "error " & Err.Number, pages.Count : Err.Clear
x = pages.Page(0, 1)
WScript.Echo "error " & Err.Number : Err.Clear
pages.Count = 3
WScript.Echo "error " & Err.Number, pages.Count : Err.Clear
On Error Goto 0
Set values = Document.Params
values.Value(1) = 42
values.Value("Autor") = True
values.Value(1000001.9) = Null
WScript.Echo values.Value("Map name"), values.Value(2.9), values.Value("DocType")
Set marks = Document.CommMarks
Set mark = marks.Items(marks.Add())
WScript.Echo mark.AddFigure(1, 0.9, 0, 10, 10, 0, 0, 0, 0, 255, -1, 1), mark.AddFigure(1, "0", 0, 10, 10, 0, 0, 0, 0, 255, -1, 1), mark.FiguresCount
values.Value("Scale") = "0x1F" : hex = values.Value(3)
values.Value("Scale") = "abc" : text = values.Value(3)
values.Value("Scale") = 2.9 : real = values.Value(3)
values.Value("Scale") = -7 : negative = values.Value(3)
values.Value("Scale") = "" : blank = values.Value(3)
values.Value("No such") = 5
WScript.Echo hex, text, real, negative, blank, values.Value("No such"), values.Count
)"};
    runBoth(conversions, {"--document", "-"},
            "0 1\n637103200 250 250 100\n0\n0\n150 255\n150 255\n"
            "error {mismatch} 2\nerror {mismatch}\nerror {mismatch}\nerror {badcount} 2\nerror {badcount}\n"
            "error {badcount} 2\n"
            "42 true null\n0 -1 1\n31 31 31 -7 0  5\n");
}

TEST_F(DocumentScriptTest, MultiValueResultsAreReadFromTheReturnedRecord)
{
    // Field names ignore case; the script's own variables passed as arguments keep their values.
    const Scripts records{
        R"(var p = Document.Pages.Page(Document.Pages.Add(637103200, 100));
p.SetViewCoord(1200, -300);
var view = p.GetViewCoord(0, 0);
WScript.Echo(view.XCoord, view.YCoord, view.xcoord, view.Nothing);
var size = p.GetSize(1, 2, 3, 4);
WScript.Echo(size.X, size.Y, size.Width, size.Height);
var xy = p.GeoToLinearCoord(10.5, 20.25, 0, 0);
WScript.Echo(xy.X, xy.Y, xy.X == p.GetXCoord(10.5, 20.25), xy.Y == p.GetYCoord(10.5, 20.25));
var geo = p.LinearToGeoCoord(xy.X, xy.Y, 0, 0);
WScript.Echo(Math.abs(geo.Lat - 10.5) < 0.001, Math.abs(geo.Lon - 20.25) < 0.001,
             geo.Lat == p.GetLatitude(xy.X, xy.Y), geo.Lon == p.GetLongitude(xy.X, xy.Y));
var x = 5, y = 6;
p.GetViewCoord(x, y);
WScript.Echo(x, y);
)",
        R"(Set p = Document.Pages.Page(Document.Pages.Add(637103200, 100))
p.SetViewCoord 1200, -300
Set view = p.GetViewCoord(0, 0)
WScript.Echo view.XCoord, view.YCoord, view.xcoord, view.Nothing
Set size = p.GetSize(1, 2, 3, 4)
WScript.Echo size.X, size.Y, size.Width, size.Height
Set xy = p.GeoToLinearCoord(10.5, 20.25, 0, 0)
WScript.Echo xy.X, xy.Y, xy.X = p.GetXCoord(10.5, 20.25), xy.Y = p.GetYCoord(10.5, 20.25)
Set geo = p.LinearToGeoCoord(xy.X, xy.Y, 0, 0)
WScript.Echo Abs(geo.Lat - 10.5) < 0.001, Abs(geo.Lon - 20.25) < 0.001, geo.Lat = p.GetLatitude(xy.X, xy.Y), geo.Lon = p.GetLongitude(xy.X, xy.Y)
x = 5 : y = 6
p.GetViewCoord x, y
WScript.Echo x, y
)"};
    runBoth(records, {"--document", "-"},
            "1200 -300 1200 null\n0 0 0 0\n221400349 116755258 true true\ntrue true true true\n5 6\n");
}

TEST_F(DocumentScriptTest, UnknownNamesGiveTheClassesUnknownIdResult)
{
    // Names are matched exactly: a name in another case is unknown and reads as null (the
    // document, marks) or 0 (pages, page, values, layers view, comm layers, layer). Children out
    // of range are null.
    const char *reads = R"(WScript.Echo(Document.pages, Document.Nothing, pages.count, page.radius, page.Params.count,
             page.Map.count, Document.CommMarks.count, Document.Params.value, page.Communications.count,
             page.Map.Layer(page.Map.Add()).count);
WScript.Echo(pages.Page(1), pages.Page(-1), page.Map.Layer(1), Document.CommMarks.Items(0));
)";
    const std::string jscript = std::string("var pages = Document.Pages;\npages.Add(637103200, 100);\n"
                                            "var page = pages.Page(0);\n") + reads;
    const Scripts unknown{
        jscript.c_str(),
        R"(Set pages = Document.Pages
pages.Add 637103200, 100
Set page = pages.Page(0)
WScript.Echo Document.pages, Document.Nothing, pages.count, page.radius, page.Params.count, page.Map.count, Document.CommMarks.count, Document.Params.value, page.Communications.count, page.Map.Layer(page.Map.Add()).count
WScript.Echo pages.Page(1), pages.Page(-1), page.Map.Layer(1), Document.CommMarks.Items(0)
)"};
    runBoth(unknown, {"--document", "-"}, "null null 0 0 0 0 null 0 0 0\nnull null null null\n");

    // A call of an unknown name gets the same result; a get member called with an argument
    // reaches the object, whose argument-count error the script sees.
    const Scripts calls{
        R"(WScript.Echo(Document.Pages.page(0), Document.Pages.count(), Document.nothing(1, 2));
try { Document.Pages.Count(1); } catch (e) { WScript.Echo(e.number, e.description); }
)",
        R"(WScript.Echo Document.Pages.page(0), Document.Pages.count(), Document.nothing(1, 2)
On Error Resume Next
x = Document.Pages.Count(1)
WScript.Echo Err.Number, Err.Description
)"};
    runBoth(calls, {"--document", "-"},
            "0 0 null\n{badcount} Wrong number of arguments or invalid property assignment\n");
}

TEST_F(DocumentScriptTest, AHostObjectIsOneScriptValue)
{
    const Scripts same{
        R"(var pages = Document.Pages;
pages.Add(637103200, 100);
WScript.Echo(Document.Pages === Document.Pages, pages === Document.Pages, pages.Page(0) === pages.Page(0),
             Document.Pages.Page(0).Params === pages.Page(0).Params, pages.Page(0) === Document.Pages);
)",
        R"(Set pages = Document.Pages
pages.Add 637103200, 100
WScript.Echo Document.Pages Is Document.Pages, pages Is Document.Pages, pages.Page(0) Is pages.Page(0), Document.Pages.Page(0).Params Is pages.Page(0).Params, pages.Page(0) Is Document.Pages
)"};
    runBoth(same, {"--document", "-"}, "true true true true false\n");
}

TEST_F(DocumentScriptTest, ChildrenKeptByAScriptOutliveTheirParentsDeletingThem)
{
    // A layer deleted from its page, a page deleted from the document (with its layers view and
    // values) and a mark deleted from its library all still answer and change.
    const Scripts kept{
        R"(var pages = Document.Pages;
pages.Add(637103200, 100);
pages.Add(637103200, 250);
var page = pages.Page(1);
page.Params.Value("PageName") = "Kept";
var map = page.Map;
map.Add();
map.Add();
var layer = map.Layer(1);
var layerValues = layer.Params;
var values = page.Params;
map.Delete(1);
WScript.Echo(map.Count, layer.Visible, layerValues.Count > 0, map.Layer(1));
pages.Delete(1);
WScript.Echo(pages.Count, pages.CurrentPage, page.Discret, values.Value("PageName"), page.Params.Value(1));
WScript.Echo(map.Count, map.Add(), map.Count, map.Layer(1).Visible);
page.Scale = 200;
WScript.Echo(page.Scale, layer.Params.Value("LayerName"));
var marks = Document.CommMarks;
var mark = marks.Items(marks.Add());
mark.AddFigure(1, 0, 0, 10, 10, 0, 0, 0, 0, 255, -1, 1);
var markValues = mark.Params;
marks.Delete(0);
WScript.Echo(marks.Count, mark.FiguresCount, mark.AddFigure(2, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 1), markValues.Count);
)",
        R"(Set pages = Document.Pages
pages.Add 637103200, 100
pages.Add 637103200, 250
Set page = pages.Page(1)
page.Params.Value("PageName") = "Kept"
Set map = page.Map
map.Add
map.Add
Set layer = map.Layer(1)
Set layerValues = layer.Params
Set values = page.Params
map.Delete 1
WScript.Echo map.Count, layer.Visible, layerValues.Count > 0, map.Layer(1)
pages.Delete 1
WScript.Echo pages.Count, pages.CurrentPage, page.Discret, values.Value("PageName"), page.Params.Value(1)
WScript.Echo map.Count, map.Add(), map.Count, map.Layer(1).Visible
page.Scale = 200
WScript.Echo page.Scale, layer.Params.Value("LayerName")
Set marks = Document.CommMarks
Set mark = marks.Items(marks.Add())
mark.AddFigure 1, 0, 0, 10, 10, 0, 0, 0, 0, 255, -1, 1
Set markValues = mark.Params
marks.Delete 0
WScript.Echo marks.Count, mark.FiguresCount, mark.AddFigure(2, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 1), markValues.Count
)"};
    runBoth(kept, {"--document", "-"}, "1 true true null\n1 0 250 Kept Kept\n1 1 2 true\n200 New layer\n0 1 1 4\n");
}

// A JScript object handed to a document member goes as the value the member reads: a text
// its text, a number its number, any value its own primitive value.
TEST_F(DocumentScriptTest, ScriptObjectsReachTheDocumentAsTheirValues)
{
    write("objects.js", R"(var values = Document.Params, pages = Document.Pages;
values.Value(1) = [1, 2];
values.Value("Autor") = { toString: function () { return "Автор"; } };
pages.Add(637103200, new Number(250));
var p = pages.Page([0]);
p.Params.Value("PageName") = new Date(0);
p.Scale = new Number(150);
WScript.Echo(values.Value(1), values.Value("Autor"), p.Params.Value("PageName") === String(new Date(0)), p.Scale, p.Discret);
WScript.Echo(new Date(0) == String(new Date(0)), [5, 6], { toString: function () { return "own"; } });
)");
    const Outcome o = run({"--document", "-", "objects.js"});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, QStringLiteral("1,2 Автор true 150 250\ntrue 5,6 own\n"));
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
}

// The largest resident set, in bytes, that a qpscript run of `args` reached by the time its
// script wrote "true" (the script then waits to be ended); -1 when it wrote no such line.
// Under the address sanitizer, freed memory is given back at once (not held in quarantine).
std::int64_t peakResidentOfRun(const QStringList &args)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QPSCRIPT_PATH), args);
    std::int64_t peak = -1;
    while (process.waitForReadyRead(120000) && !process.canReadLine()) {}
    if (process.canReadLine() && process.readLine().trimmed() == "true") {
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:")) peak = line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    process.kill();
    process.waitForFinished();
    return peak;
}

// Each JScript Document.Open replaces the document, and the host objects of the last round,
// which no script reaches any more, let the parts of the old content go with it: twenty
// opens, each followed by a walk down to a layer, hold at most three contents at a time: the
// one shown, the one being read and the one before, which may still be going on the release
// thread (two opens hold at most two). So nothing builds up with the number of opens.
TEST_F(DocumentScriptTest, RepeatedOpensFromJScriptKeepOneDocumentsMemory)
{
    const QString path = dir.filePath("large.vmd");
    {
        DocumentRef doc;
        TMapPage *page = doc->pages()->get_Page(doc->pages()->Add(637103200, 100));
        TMapObjects *layer = page->get_Layer(page->AddLayer());
        for (int i = 0; i < 150000; ++i) {
            TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
            for (int v = 0; v < 10; ++v) line->AddTop(i * 7 + v * 13, i * 3 - v * 11);
        }
        ASSERT_EQ(doc->SaveToFile(path), TMapDocument::SaveOk);
    }
    const auto opens = [&](int count) {
        const QString script = write(QStringLiteral("open%1.js").arg(count),
                                     QStringLiteral("var n = 0;\nfor (var i = 0; i < %1; ++i) {\n"
                                                    "  Document.Open(\"%2\");\n"
                                                    "  n += Document.Pages.Page(0).Map.Layer(0).Count;\n}\n"
                                                    "WScript.Echo(n == %1 * 150000);\nfor (;;) {}\n")
                                         .arg(count)
                                         .arg(path)
                                         .toUtf8());
        return peakResidentOfRun({QStringLiteral("--document"), QStringLiteral("-"), script});
    };
    const std::int64_t none = opens(0), one = opens(1), two = opens(2), twenty = opens(20);
    ASSERT_GT(none, 0);
    ASSERT_GT(one, none);
    ASSERT_GE(two, one);
    const auto costs = [&] {
        return testing::Message() << "none " << none << ", one " << one << ", two " << two << ", twenty " << twenty;
    };
    EXPECT_LE(twenty - none, 3 * (one - none)) << costs();
    EXPECT_LE(twenty - none, (two - none) * 3 / 2) << costs();
}

TEST_F(DocumentScriptTest, OpenFromAScriptRefillsTheDocumentInPlace)
{
    {
        DocumentRef other;
        other->values()->SetValue(TMapDocument::MapName, text("Другая"));
        other->pages()->Add(637103200, 100);
        other->pages()->get_Page(0)->values()->SetValueByName("PageName", "Loaded");
        other->pages()->get_Page(0)->AddLayer();
        ASSERT_EQ(other->SaveToFile(dir.filePath("other.vmd")), TMapDocument::SaveOk);
    }
    // The page collection and the values stay and show the new content; a page from before
    // the load is detached and still works. Open with a number does nothing and returns null.
    const Scripts reopen{
        R"(var pages = Document.Pages, values = Document.Params;
pages.Add(637103200, 250);
var old = pages.Page(0), oldMap = old.Map;
WScript.Echo(Document.Open(5), pages.Count);
WScript.Echo(Document.Open("other.vmd"), values.Value("Map name"), pages.Count, pages.CurrentPage,
             pages.Page(0).Params.Value("PageName"), pages.Page(0).Map.Count);
WScript.Echo(old.Discret, old.Params.Value("PageName"), oldMap.Add(), oldMap.Count);
)",
        R"(Set pages = Document.Pages
Set values = Document.Params
pages.Add 637103200, 250
Set old = pages.Page(0)
Set oldMap = old.Map
WScript.Echo Document.Open(5), pages.Count
WScript.Echo Document.Open("other.vmd"), values.Value("Map name"), pages.Count, pages.CurrentPage, pages.Page(0).Params.Value("PageName"), pages.Page(0).Map.Count
WScript.Echo old.Discret, old.Params.Value("PageName"), oldMap.Add(), oldMap.Count
)"};
    runBoth(reopen, {"--document", "-"}, QStringLiteral("null 1\n0 Другая 1 0 Loaded 1\n250 New page 0 1\n"));
}

TEST_F(DocumentScriptTest, LayersAndMapObjectsAnswerTheirMemberTables)
{
    // Two layer views of one page act on the same layers. Types outside 0..3 add nothing and
    // return 0; vertices and bounds; puts that keep the low byte, the low 24 bits or the whole
    // integer; the type-2 and type-3 colours and states; the top-most object at a point; a
    // refused insert; an object kept after its deletion; a library prototype named by MarkIndex.
    const Scripts objects{
        R"(function outcome(f) { try { f(); return "ok"; } catch (e) { return "error " + e.number; } }
var page = Document.Pages.Page(Document.Pages.Add(637103200, 100));
var layer = page.Map.Layer(page.Map.Add());
var first = page.Map, second = page.Map;
first.Add();
WScript.Echo(second.Count, second.Delete(1), first.Count);
WScript.Echo(layer.Add(1), layer.Add(4), layer.Add(-1), layer.Count, layer.Add(2.9), layer.Add(3), layer.Count);
var line = layer.MapObject(0);
WScript.Echo(line.Type, line.AddTop(10, 20), line.AddTop(110.9, 70.9), line.InsertTop(1, 50, 5), line.TopsCount);
WScript.Echo(line.X, line.Y, line.Width, line.Height);
var top = line.GetTopCoord(2, 0, 0);
WScript.Echo(top.X, top.Y, line.GetTopCoord(7, 0, 0), outcome(function () { line.GetTopCoord("1", 0, 0); }));
line.SetTopCoord(0, -10, 20);
line.Move(5, -5);
WScript.Echo(line.X, line.Y, line.Width, line.Height);
line.LineWidth = 300;
var polyline = line.LineWidth;
line.LineWidth = 256;
WScript.Echo(polyline, line.LineWidth);
line.Color = 0x0000FF; line.Color = "blue";
line.ColorA = 0x123456; line.CaptionSize = 70000; line.CaptionX = 3.7; line.CaptionY = -3.7; line.CaptionColor = 0x7F000001;
line.ConstSize = 2;
WScript.Echo(line.Color, line.ColorA, line.CaptionSize, line.CaptionX, line.CaptionY, line.CaptionColor, line.ConstSize);
line.Params.Value("Caption") = "Подпись";
WScript.Echo(line.Params.Value(2), line.PictList, line.PictIndex, line.MarkIndex);
var mark = layer.MapObject(1), multi = layer.MapObject(2);
WScript.Echo(mark.Type, mark.AddTop(1, 1), mark.Color, multi.Type, multi.Color, multi.PictList.Count);
var states = multi.PictList;
states.Items(states.Add()).AddFigure(1, 0, 0, 30, 20, 0, 0, 0, 0, 255, -1, 1);
multi.Color = 0x00000000;
WScript.Echo(multi.PictIndex, multi.Width, multi.Height, multi.Color);
var found = layer.FindObject(12, 18);
WScript.Echo(found == null ? "none" : found.Type, layer.FindObject(-5000, -5000));
layer.Insert(0, 2);
layer.Insert(99, 1);
WScript.Echo(layer.Count, layer.MapObject(1).TopsCount, outcome(function () { layer.Insert(0, "1"); }));
layer.Delete(1);
WScript.Echo(layer.Count, line.TopsCount, line.AddTop(0, 0), line.Params.Value("Caption"));
var lib = Document.MapMarks;
var proto = lib.MapObject(lib.Add(3));
proto.PictList.Add();
mark.MarkIndex = 0;
WScript.Echo(mark.MarkIndex, lib.Count);
layer.Visible = 0; var hidden = layer.Visible; layer.Visible = "yes"; var kept = layer.Visible;
layer.Visible = 2.5;
WScript.Echo(hidden, kept, layer.Visible, layer.Params.Value("LayerName"));
)",
        R"(Set page = Document.Pages.Page(Document.Pages.Add(637103200, 100))
Set layer = page.Map.Layer(page.Map.Add())
Set first = page.Map
Set second = page.Map
first.Add
WScript.Echo second.Count, second.Delete(1), first.Count
WScript.Echo layer.Add(1), layer.Add(4), layer.Add(-1), layer.Count, layer.Add(2.9), layer.Add(3), layer.Count
Set line = layer.MapObject(0)
WScript.Echo line.Type, line.AddTop(10, 20), line.AddTop(110.9, 70.9), line.InsertTop(1, 50, 5), line.TopsCount
WScript.Echo line.X, line.Y, line.Width, line.Height
Set top = line.GetTopCoord(2, 0, 0)
On Error Resume Next
x = line.GetTopCoord("1", 0, 0)
mismatch = "error " & Err.Number : Err.Clear
On Error Goto 0
WScript.Echo top.X, top.Y, line.GetTopCoord(7, 0, 0), mismatch
line.SetTopCoord 0, -10, 20
line.Move 5, -5
WScript.Echo line.X, line.Y, line.Width, line.Height
line.LineWidth = 300
polyline = line.LineWidth
line.LineWidth = 256
WScript.Echo polyline, line.LineWidth
line.Color = &HFF& : line.Color = "blue"
line.ColorA = &H123456 : line.CaptionSize = 70000 : line.CaptionX = 3.7 : line.CaptionY = -3.7 : line.CaptionColor = &H7F000001
line.ConstSize = 2
WScript.Echo line.Color, line.ColorA, line.CaptionSize, line.CaptionX, line.CaptionY, line.CaptionColor, line.ConstSize
line.Params.Value("Caption") = "Подпись"
WScript.Echo line.Params.Value(2), line.PictList, line.PictIndex, line.MarkIndex
Set mark = layer.MapObject(1)
Set multi = layer.MapObject(2)
WScript.Echo mark.Type, mark.AddTop(1, 1), mark.Color, multi.Type, multi.Color, multi.PictList.Count
Set states = multi.PictList
states.Items(states.Add()).AddFigure 1, 0, 0, 30, 20, 0, 0, 0, 0, 255, -1, 1
multi.Color = 0
WScript.Echo multi.PictIndex, multi.Width, multi.Height, multi.Color
Set found = layer.FindObject(12, 18)
WScript.Echo found.Type, layer.FindObject(-5000, -5000)
layer.Insert 0, 2
layer.Insert 99, 1
On Error Resume Next
layer.Insert 0, "1"
mismatch = "error " & Err.Number : Err.Clear
On Error Goto 0
WScript.Echo layer.Count, layer.MapObject(1).TopsCount, mismatch
layer.Delete 1
WScript.Echo layer.Count, line.TopsCount, line.AddTop(0, 0), line.Params.Value("Caption")
Set lib = Document.MapMarks
Set proto = lib.MapObject(lib.Add(3))
proto.PictList.Add
mark.MarkIndex = 0
WScript.Echo mark.MarkIndex, lib.Count
layer.Visible = 0 : hidden = layer.Visible : layer.Visible = "yes" : kept = layer.Visible
layer.Visible = 2.5
WScript.Echo hidden, kept, layer.Visible, layer.Params.Value("LayerName")
)"};
    const auto checkSaved = [&] {
        DocumentRef saved;
        ASSERT_EQ(saved->Open(dir.filePath("objects.vmd")), TMapDocument::LoadOk);
        ASSERT_EQ(saved->pages()->get_Count(), 1);
        ASSERT_EQ(saved->pages()->get_Page(0)->get_LayerCount(), 1);
        const TMapObjects &layer = *saved->pages()->get_Page(0)->get_Layer(0);
        ASSERT_EQ(layer.get_Count(), 3);
        EXPECT_EQ(layer.get_MapObject(0)->type(), 2);
        EXPECT_EQ(layer.get_MapObject(0)->markIndex(), -1);
        EXPECT_EQ(layer.get_MapObject(1)->type(), 2);
        EXPECT_EQ(layer.get_MapObject(1)->markIndex(), 0);
        const TMapObject &multi = *layer.get_MapObject(2);
        EXPECT_EQ(multi.type(), 3);
        EXPECT_EQ(multi.currentState(), 0);
        ASSERT_EQ(multi.stateMarks()->get_Count(), 1);
        EXPECT_EQ(multi.stateMarks()->get_Items(0)->get_FiguresCount(), 1);
        ASSERT_EQ(saved->mapMarks()->get_Count(), 1);
        EXPECT_EQ(saved->mapMarks()->get_MapObject(0)->type(), 3);
        EXPECT_EQ(saved->mapMarks()->get_MapObject(0)->values()->GetValue(TMapDocument::Guid).size(), 38u);
    };
    runBoth(objects, {"--document", "-", "--save", "objects.vmd"},
            "2 null 1\n"
            "0 0 0 1 1 2 3\n"
            "1 0 1 null 3\n"
            "10 5 100 65\n"
            "110 70 null error {mismatch}\n"
            "-5 0 120 65\n"
            "true false\n"
            "255 1193046 70000 3 -3 1 true\n"
            "Подпись null -1 -1\n"
            "2 -1 -1 3 -16777216 0\n"
            "0 30 20 0\n"
            "1 null\n"
            "4 3 error {mismatch}\n"
            "3 3 3 Подпись\n"
            "0 1\n"
            "false false true New layer\n",
            checkSaved);
}

TEST_F(DocumentScriptTest, CommsAnswerTheirMemberTables)
{
    // Comm layers, lines and devices, nodes and state tables: AddNode returns nothing; a node
    // placed on another comm's node links the two and GetLink's record names the other end;
    // whole 32-bit colours and a low-byte width; mark indices outside the comm-mark library
    // give -1; Clone takes exactly four arguments and does nothing; deleted comms, comm layers
    // and the comm layers of a deleted page stay usable; what is left is saved.
    const Scripts comms{
        R"(function outcome(f) { try { f(); return "ok"; } catch (e) { return "error " + e.number; } }
var marks = Document.CommMarks;
for (var i = 0; i < 4; ++i) marks.Items(marks.Add()).AddFigure(2, 0, 0, 10, 10, 0, 0, 0, 0, 255, -1, 1);
var page = Document.Pages.Page(Document.Pages.Add(637103200, 100));
var comms = page.Communications;
WScript.Echo(comms.Count, comms.Add(), comms.Add(), comms.Add(), comms.Count, comms.Layer(5), outcome(function () { comms.Layer("0"); }));
var level = comms.Layer(0);
WScript.Echo(level.Count, level.Add(), level.Add(), level.Add(), level.Count, level.Visible, level.Params.Value("LevelName"));
var line = level.CommObject(0), other = level.CommObject(1), device = level.CommObject(2);
WScript.Echo(line.AddNode(10, 20), line.AddNode(110, 20), line.NodesCount, line.HSize, line.VSize, line.TextID, device.TextID);
WScript.Echo(other.AddNode(110, 20), other.AddNode(110, 80), other.NodesCount);
var last = line.Node(1);
WScript.Echo(last.X, last.Y, last.LinksCount, last.MapObject, line.Node(5));
var link = last.GetLink(0, 0, 0);
WScript.Echo(link.NodeIndex, link.CommObject.TextID);
WScript.Echo(line.Node(0).GetLink(0, 0, 0), outcome(function () { last.GetLink("0", 0, 0); }));
line.Width = 300; line.Color = 0x12345678; line.Color = "red";
last.ActiveColor = 0xFF00FF00; last.PassiveColor = 0x10203040;
WScript.Echo(line.Width, line.Color, last.ActiveColor, last.PassiveColor, line.MarkIndex, line.FillMarkIndex);
line.FillMarkIndex = 2; var fill = line.FillMarkIndex; line.FillMarkIndex = 9;
device.MarkIndex = 1; device.AddNode(300, 300);
WScript.Echo(fill, line.FillMarkIndex, device.MarkIndex, device.State.Count, device.State.CurrentState, device.State.MarkIndex);
device.MarkIndex = 99;
WScript.Echo(device.MarkIndex, device.State.Count);
WScript.Echo(outcome(function () { level.Clone(0, line, 1); }), level.Clone(0, line, 1, 2), level.Count);
WScript.Echo(comms.BuildModel(), line.SetStatus(0), line.InsertNode(0, 5, 5), line.NodesCount, line.DeleteNode(0), line.NodesCount);
level.Delete(0);
WScript.Echo(level.Count, line.NodesCount, line.Node(1).X, line.AddNode(200, 20), line.NodesCount, other.TextID);
WScript.Echo(other.Node(0).LinksCount, line.Node(1).LinksCount, line.Node(1).GetLink(0, 0, 0));
comms.Delete(0);
WScript.Echo(comms.Count, level.Count, other.NodesCount, other.Node(1).Y);
var second = Document.Pages.Page(Document.Pages.Add(637103200, 100)).Communications;
var cable = second.Layer(second.Add()).CommObject(second.Layer(0).Add());
cable.AddNode(1, 2);
cable.AddNode(30, 2);
cable.Width = 3;
Document.Pages.Delete(0);
WScript.Echo(comms.Count, comms.Add(), comms.Layer(0).Count, Document.Pages.Count);
)",
        R"(Set marks = Document.CommMarks
For i = 0 To 3
  marks.Items(marks.Add()).AddFigure 2, 0, 0, 10, 10, 0, 0, 0, 0, 255, -1, 1
Next
Set page = Document.Pages.Page(Document.Pages.Add(637103200, 100))
Set comms = page.Communications
On Error Resume Next
x = comms.Layer("0")
mismatch = "error " & Err.Number : Err.Clear
On Error Goto 0
WScript.Echo comms.Count, comms.Add(), comms.Add(), comms.Add(), comms.Count, comms.Layer(5), mismatch
Set level = comms.Layer(0)
WScript.Echo level.Count, level.Add(), level.Add(), level.Add(), level.Count, level.Visible, level.Params.Value("LevelName")
Set line = level.CommObject(0)
Set other = level.CommObject(1)
Set device = level.CommObject(2)
WScript.Echo line.AddNode(10, 20), line.AddNode(110, 20), line.NodesCount, line.HSize, line.VSize, line.TextID, device.TextID
WScript.Echo other.AddNode(110, 20), other.AddNode(110, 80), other.NodesCount
Set last = line.Node(1)
WScript.Echo last.X, last.Y, last.LinksCount, last.MapObject, line.Node(5)
Set link = last.GetLink(0, 0, 0)
WScript.Echo link.NodeIndex, link.CommObject.TextID
On Error Resume Next
x = last.GetLink("0", 0, 0)
mismatch = "error " & Err.Number : Err.Clear
On Error Goto 0
WScript.Echo line.Node(0).GetLink(0, 0, 0), mismatch
line.Width = 300 : line.Color = &H12345678 : line.Color = "red"
last.ActiveColor = &HFF00FF00 : last.PassiveColor = &H10203040
WScript.Echo line.Width, line.Color, last.ActiveColor, last.PassiveColor, line.MarkIndex, line.FillMarkIndex
line.FillMarkIndex = 2 : fill = line.FillMarkIndex : line.FillMarkIndex = 9
device.MarkIndex = 1 : device.AddNode 300, 300
WScript.Echo fill, line.FillMarkIndex, device.MarkIndex, device.State.Count, device.State.CurrentState, device.State.MarkIndex
device.MarkIndex = 99
WScript.Echo device.MarkIndex, device.State.Count
On Error Resume Next
level.Clone 0, line, 1
badcount = "error " & Err.Number : Err.Clear
On Error Goto 0
WScript.Echo badcount, level.Clone(0, line, 1, 2), level.Count
WScript.Echo comms.BuildModel(), line.SetStatus(0), line.InsertNode(0, 5, 5), line.NodesCount, line.DeleteNode(0), line.NodesCount
level.Delete 0
WScript.Echo level.Count, line.NodesCount, line.Node(1).X, line.AddNode(200, 20), line.NodesCount, other.TextID
WScript.Echo other.Node(0).LinksCount, line.Node(1).LinksCount, line.Node(1).GetLink(0, 0, 0)
comms.Delete 0
WScript.Echo comms.Count, level.Count, other.NodesCount, other.Node(1).Y
Set second = Document.Pages.Page(Document.Pages.Add(637103200, 100)).Communications
Set cable = second.Layer(second.Add()).CommObject(second.Layer(0).Add())
cable.AddNode 1, 2
cable.AddNode 30, 2
cable.Width = 3
Document.Pages.Delete 0
WScript.Echo comms.Count, comms.Add(), comms.Layer(0).Count, Document.Pages.Count
)"};
    const auto checkSaved = [&] {
        DocumentRef saved;
        ASSERT_EQ(saved->Open(dir.filePath("comms.vmd")), TMapDocument::LoadOk);
        EXPECT_EQ(saved->commMarks()->get_Count(), 4);
        ASSERT_EQ(saved->pages()->get_Count(), 1);
        const TMapCommLevels &levels = *saved->pages()->get_Page(0)->commLevels();
        ASSERT_EQ(levels.get_Count(), 1);
        ASSERT_EQ(levels.get_Layer(0)->get_Count(), 1);
        const TMapComm &cable = *levels.get_Layer(0)->get_CommObject(0);
        EXPECT_EQ(cable.get_MarkIndex(), -1);
        ASSERT_EQ(cable.get_NodesCount(), 2);
        EXPECT_EQ(cable.get_Node(1)->x(), 30);
    };
    runBoth(comms, {"--document", "-", "--save", "comms.vmd"},
            "0 0 1 2 3 null error {mismatch}\n"
            "0 0 1 2 3 true \n"
            "null null 2 100 0 0/0 0/2\n"
            "null null 2\n"
            "110 20 1 null null\n"
            "0 0/1\n"
            "null error {mismatch}\n"
            "44 305419896 -16711936 270544960 -1 -1\n"
            "2 -1 1 0 -1 -1\n"
            "-1 0\n"
            "error {badcount} null 3\n"
            "null null null 3 null 2\n"
            "2 2 110 null 3 0/0\n"
            "0 1 null\n"
            "2 2 2 80\n"
            "2 2 0 1\n",
            checkSaved);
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

    // A disk that fills up anywhere in the document fails the run and keeps the old file.
    write("pages.js", "for (var i = 0; i < 100; i++) Document.Pages.Add(637103200, 100);\n");
    ASSERT_EQ(run({"--document", "-", "--save", "whole.vmd", "pages.js"}).exitCode, 0);
    const qint64 size = QFileInfo(dir.filePath("whole.vmd")).size();
    EXPECT_GT(size, 16385);
    write("target.vmd", "old");
    for (const std::int64_t limit : FailingDisk::limitsBelow(size)) {
        SCOPED_TRACE(limit);
        {
            FailingDisk disk(limit); // the program started meanwhile inherits it
            o = run({"--document", "-", "--save", "target.vmd", "pages.js"});
        }
        EXPECT_EQ(o.exitCode, 3);
        EXPECT_TRUE(o.err.contains(QStringLiteral("файл больше, чем позволено записать"))) << o.err.toStdString();
        QFile kept(dir.filePath("target.vmd"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old");
    }

    // After a script error nothing is saved over the target.
    write("fails.js", "Document.Pages.Add(637103200, 100);\nmissing();\n");
    const QByteArray before = "keep me";
    write("target.vmd", before);
    o = run({"--document", "-", "--save", "target.vmd", "fails.js"});
    EXPECT_EQ(o.exitCode, 1);
    QFile target(dir.filePath("target.vmd"));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), before);

    // A script that quits has ended normally: the document is saved, the exit code is its own.
    write("quits.js", "Document.Pages.Add(637103200, 100);\nWScript.Quit(4);\n");
    o = run({"--document", "-", "--save", "quit.vmd", "quits.js"});
    EXPECT_EQ(o.exitCode, 4);
    DocumentRef quit;
    ASSERT_EQ(quit->Open(dir.filePath("quit.vmd")), TMapDocument::LoadOk);
    EXPECT_EQ(quit->pages()->get_Count(), 1);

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
