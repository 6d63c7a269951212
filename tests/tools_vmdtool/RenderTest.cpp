// vmdtool render: a document the test builds, painted into a PNG and read back pixel by
// pixel against what the document holds; refused options, pages and files.
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "platform/gdi/Color.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kBackground = 0x7F7F7F, kRed = 0x0000FF, kBlue = 0xFF0000, kBlack = 0;

int runVmdtool(const QStringList &args)
{
    QProcess process;
    process.start(VMDTOOL_PATH, args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

struct Render : ::testing::Test {
    QTemporaryDir dir;
    QString in = dir.filePath("map.vmd");
    QString out = dir.filePath("map.png");

    void SetUp() override
    {
        auto *doc = new TMapDocument;
        doc->pages()->Add();
        doc->pages()->Add();
        TMapPage *page = doc->pages()->get_Page(1);
        TMapObjects *layer = page->get_Layer(page->AddLayer());
        TMapObject *block = layer->get_MapObject(layer->AddRasterObject());
        block->AllocRaster(30, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) block->SetPixel(x, y, true);
        block->SetPosition(20, 20);
        block->set_Color(kRed);
        TMapCommLevels *levels = page->commLevels();
        TMapComms *comms = levels->get_Layer(levels->Add());
        TMapComm *line = comms->get_CommObject(comms->Add());
        line->AddNode(60, 60);
        line->AddNode(90, 60);
        line->set_Color(kBlue);
        ASSERT_EQ(doc->SaveToFile(in), TMapDocument::SaveOk);
        doc->Release();
    }
};

COLORREF at(const QImage &image, int x, int y) { return gdi::FromQRgb(image.pixel(x, y)); }

TEST_F(Render, PaintsThePageAsTheViewDoes)
{
    ASSERT_EQ(runVmdtool({"render", in, out, "--page", "1", "--size", "200x150"}), 0);
    const QImage image(out);
    ASSERT_EQ(image.size(), QSize(200, 150));
    EXPECT_EQ(at(image, 150, 50), kBackground);
    EXPECT_EQ(at(image, 35, 35), kRed);   // the map object
    EXPECT_EQ(at(image, 75, 60), kBlue);  // the comm over it
    EXPECT_EQ(at(image, 0, 120), kBlack); // the major grid line at map x 0
    EXPECT_EQ(at(image, 200 - 52 + 23, 150 - 52 + 20), kRed); // the compass, south of the equator line

    // The first page, current after opening, is empty: background only, at the default size.
    ASSERT_EQ(runVmdtool({"render", in, out}), 0);
    const QImage first(out);
    EXPECT_EQ(first.size(), QSize(1024, 768));
    EXPECT_EQ(at(first, 35, 35), kBackground);
}

TEST_F(Render, RefusesBadRequests)
{
    EXPECT_EQ(runVmdtool({"render", in, out, "--page", "2"}), 1);
    EXPECT_EQ(runVmdtool({"render", in, out, "--size", "0x10"}), 2);
    EXPECT_EQ(runVmdtool({"render", in, out, "--size", "100000x100000"}), 2);
    EXPECT_EQ(runVmdtool({"render", in, out, "--page"}), 2);
    EXPECT_EQ(runVmdtool({"render", dir.filePath("missing.vmd"), out}), 1);
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
