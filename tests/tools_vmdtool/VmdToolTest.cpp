// vmdtool on files the test writes: the chunk tree and summary of dump, and roundtrip's
// output, exit codes and refusal to write anything for a file it cannot open.
#include "docmodel/ByteStream.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapScriptData.h"
#include "platform/text/Cp1251.h"
#include "tests/support/FailingDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

ToolRun vmdtool(const QStringList &args)
{
    QProcess process;
    process.start(VMDTOOL_PATH, args);
    EXPECT_TRUE(process.waitForFinished(60000));
    ToolRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct VmdTool : ::testing::Test {
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(name); }

    // A document of two pages, the first with two layers, saved as `name`.
    QString writeDocument(const char *name)
    {
        auto *doc = new TMapDocument;
        doc->pages()->Add();
        doc->pages()->Add();
        TMapPage *page = doc->pages()->get_Page(0);
        page->AddLayer();
        page->AddLayer();
        page->get_Layer(1)->layerValues()->SetValue(TMapObjects::LayerName, cp1251::fromUtf8("Реки"));
        page->get_Layer(1)->setVisible(false);
        doc->scriptData()->Functions()->Add("Main");
        doc->scriptData()->Forms()->Add("About", 1);
        // One object of each type in the first layer, one in the library.
        TMapObjects *layer = page->get_Layer(0);
        layer->get_MapObject(layer->Add(TMapObject::Raster))->AllocRaster(33, 2);
        TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
        line->AddTop(10, 20);
        line->AddTop(40, 60);
        line->AddTop(0, 25);
        line->values()->SetValue(TMapObjects::Caption, cp1251::fromUtf8("Труба"));
        doc->mapMarks()->Add(TMapObject::Raster);
        doc->mapMarks()->get_MapObject(0)->values()->SetValue(TMapObjects::Guid,
                                                               "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
        layer->get_MapObject(layer->Add(TMapObject::LibraryMark))->set_MarkIndex(0);
        TMapObject *multi = layer->get_MapObject(layer->Add(TMapObject::MultiState));
        for (const char *state : {"Open", "Shut"}) {
            TMapMarks *states = multi->stateMarks();
            states->get_Items(states->Add())->values()->SetValue(TMapMarks::kMarkName, state);
        }
        multi->set_Color(0x01000000);
        // Two lines meeting at a point on a comm layer of the first page; a comm in the library.
        TMapCommLevels *levels = page->commLevels();
        TMapComms *comms = levels->get_Layer(levels->Add());
        comms->layerValues()->SetValue(TMapComms::LevelName, cp1251::fromUtf8("Газ"));
        TMapComm *pipe = comms->get_CommObject(comms->Add());
        pipe->AddNode(0, 0);
        pipe->AddNode(30, 40);
        pipe->get_Node(0)->setFlags(nfSource | nfConducting);
        TMapComm *branch = comms->get_CommObject(comms->Add());
        branch->AddNode(30, 40);
        branch->AddNode(30, 90);
        TMapComms *library = doc->commLibrary()->get_Layer(doc->commLibrary()->Add());
        library->Hidden = 1;
        library->get_CommObject(library->Add())->AddNode(5, 5);
        EXPECT_EQ(doc->SaveToFile(path(name)), 0);
        doc->Release();
        return path(name);
    }
};

TEST_F(VmdTool, DumpShowsTheTreeAndTheModel)
{
    const ToolRun run = vmdtool({"dump", writeDocument("a.vmd")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString &out = run.out;
    EXPECT_TRUE(out.startsWith("header: magic 0x766D6420, version 3, reserved 0\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("\n0x00020001 v1 length ")); // document schema, top level
    EXPECT_TRUE(out.contains("\n  0x00010001 v1 length ")); // its definitions, one level in
    EXPECT_TRUE(out.contains("\n0x00070001 v1 length "));
    EXPECT_TRUE(out.contains("\n  0x00060002 v2 length "));
    EXPECT_TRUE(out.contains("\n    0x00050001 v1 length ")); // a layer inside a page
    EXPECT_TRUE(out.contains("\n      0x00030001 v1 length ")); // the layer's values
    EXPECT_EQ(out.count("\n    0x00050001 "), 2);
    // Objects inside the first layer, each with its values; the multi-state mark also
    // with its state pictures; the library's object in the library layer.
    for (const char *tag : {"0x00040001", "0x00040002", "0x00040003", "0x00040004"})
        EXPECT_EQ(out.count(QString("\n      %1 v").arg(tag)), 1) << tag;
    EXPECT_EQ(out.count("\n        0x00030001 "), 4 + 1); // and the comm layer's values
    EXPECT_TRUE(out.contains("\n        0x00130002 v2 length "));
    EXPECT_TRUE(out.contains("\n  0x00040001 v1 length "));
    EXPECT_TRUE(out.contains("map marks: 1 objects, 5 object properties\n"));
    EXPECT_TRUE(out.contains("layer 0 \"New layer\", 4 objects, 4 object properties\n"));
    EXPECT_TRUE(out.contains("object 0: raster at 0 0, size 33x2, colour 0x00FFFFFF, 2 words x 2 rows\n"));
    EXPECT_TRUE(out.contains("object 1: polyline at 0 20, size 40x40, colour 0x00FFFFFF, 3 vertices, line width 0, "
                             "mark -1, caption \"Труба\"\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("object 2: library mark at 0 0, size 0x0, colour 0xFFFFFFFF, mark 0, state -1\n"));
    EXPECT_TRUE(out.contains("object 3: multi-state mark at 0 0, size 1x1, colour 0x01000000, 2 states, state 1\n"));
    EXPECT_TRUE(out.contains("pages: 2, current 0\n"));
    // Comm layers with their comms and nodes, in the page and in the library.
    EXPECT_TRUE(out.contains("\n    0x00100001 v1 length "));
    EXPECT_TRUE(out.contains("\n      0x00090001 v1 length "));
    EXPECT_EQ(out.count("\n        0x00080003 v3 length "), 2);
    EXPECT_EQ(out.count("\n          0x00110001 v1 length "), 4);
    EXPECT_EQ(out.count("\n          0x00140001 v1 length "), 2);
    EXPECT_TRUE(out.contains("  comm library: 1 comm layers\n    comm layer 0 \"\" hidden, 1 comms, 3 comm properties\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("    comm layer 0 \"Газ\", 2 comms, 3 comm properties\n"
                             "      comm 0: line at 0 0, size 30x40, colour 0x00FFFFFF, width 1, fill mark -1, "
                             "2 nodes, 0 states\n"
                             "        node 0: at 0 0, flags 0x00000028, bound -1 -1, colours 0x00FFFFFF 0x00000000\n"
                             "        node 1: at 30 40, flags 0x00000060, bound -1 -1, colours 0x00FFFFFF 0x00000000, "
                             "links 0/1/0:0\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("2 layers, current layer 1"));
    EXPECT_TRUE(out.contains("layer 1 \"Реки\" hidden")) << out.toStdString();
    EXPECT_TRUE(out.contains("1 Map name = New map"));
    EXPECT_TRUE(out.contains("\n0x80060002 v2 length "));
    EXPECT_TRUE(out.contains("\n  0x80020001 v1 length "));
    EXPECT_TRUE(out.contains("\n    0x80010002 v2 length ")); // a function inside the list
    EXPECT_TRUE(out.contains("script data: 0 menus, 1 functions (JScript), 1 forms\n")) << out.toStdString();
}

TEST_F(VmdTool, DumpOfADamagedFileShowsWhereTheTreeBreaks)
{
    QByteArray bytes = readFile(writeDocument("a.vmd"));
    bytes.chop(3);
    writeFile(path("cut.vmd"), bytes);
    const ToolRun run = vmdtool({"dump", path("cut.vmd")});
    // The tree shows where the file ends; the model opens what lies before the cut.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains("does not fit")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("Файл обрезан")) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("pages: "));
    writeFile(path("picture.vmd"), QByteArray("\x89PNG\r\n\x1a\n", 8) + bytes);
    const ToolRun picture = vmdtool({"dump", path("picture.vmd")});
    EXPECT_EQ(picture.exitCode, 1);
    EXPECT_TRUE(picture.err.contains("Неизвестный формат файла")) << picture.err.toStdString();
    EXPECT_FALSE(picture.out.contains("pages: "));
}

TEST_F(VmdTool, RoundtripRewritesTheFile)
{
    const QString in = writeDocument("in.vmd");
    const ToolRun run = vmdtool({"roundtrip", in, path("out.vmd")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(readFile(path("out.vmd")), readFile(in));
}

TEST_F(VmdTool, RoundtripOfAFileItCannotOpenWritesNothing)
{
    writeFile(path("text.vmd"), "not a map at all");
    writeFile(path("kept.vmd"), "old");
    const struct {
        QString in;
        const char *message;
    } cases[] = {
        {path("text.vmd"), "Неизвестный формат файла"},
        {path("missing.vmd"), "Ошибка открытия файла"},
    };
    for (const auto &c : cases) {
        const ToolRun run = vmdtool({"roundtrip", c.in, path("new.vmd")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("new.vmd")));
        EXPECT_EQ(vmdtool({"roundtrip", c.in, path("kept.vmd")}).exitCode, 1);
        EXPECT_EQ(readFile(path("kept.vmd")), "old");
    }
    const ToolRun bad = vmdtool({"roundtrip", writeDocument("ok.vmd"), path("no/such/dir/out.vmd")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("cannot write"));
}

// A disk that fills up anywhere in the copy: the tool fails, says why, and the file it would
// have replaced is left byte for byte as it was.
TEST_F(VmdTool, RoundtripOnAFullDiskFailsAndLeavesTheTargetAsItWas)
{
    auto *large = new TMapDocument;
    large->values()->SetValue(TMapDocument::MapName, std::string(40000, 'n'));
    ASSERT_EQ(large->SaveToFile(path("large.vmd")), 0);
    large->Release();
    writeFile(path("kept.vmd"), "old");
    int cases = 0;
    for (const QString &in : {writeDocument("in.vmd"), path("large.vmd")}) {
        for (const std::int64_t limit : FailingDisk::limitsBelow(readFile(in).size())) {
            SCOPED_TRACE(testing::Message() << in.toStdString() << ", disk full after " << limit);
            ToolRun run;
            {
                FailingDisk disk(limit); // the tool started meanwhile inherits it
                run = vmdtool({"roundtrip", in, path("kept.vmd")});
            }
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.contains(QStringLiteral("файл больше, чем позволено записать"))) << run.err.toStdString();
            EXPECT_EQ(readFile(path("kept.vmd")), "old");
            ++cases;
        }
    }
    EXPECT_GE(cases, 12);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no new file left behind";
}

TEST_F(VmdTool, UsageErrors)
{
    EXPECT_EQ(vmdtool({}).exitCode, 2);
    EXPECT_EQ(vmdtool({"dump"}).exitCode, 2);
    EXPECT_EQ(vmdtool({"render", "a"}).exitCode, 2);
    EXPECT_EQ(vmdtool({"paint", "a", "b"}).exitCode, 2);
}

} // namespace
