// A layer read in parts and a layer dropped by a destructor that runs after the read pool
// and the release thread ended at the program's exit are read and released on the caller.
// The test runs itself again as a child whose exit does that.
#include "docmodel/BackgroundRelease.h"
#include "docmodel/ByteStream.h"
#include "docmodel/ParallelRead.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kObjects = 20'000;
constexpr const char *kChildVariable = "QP_THREADS_AT_EXIT_CHILD";

std::vector<std::uint8_t> layerFile()
{
    const auto doc = ComPtr<TMapDocument>::adopt(new TMapDocument);
    TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
    for (int i = 0; i < kObjects; ++i) layer->get_MapObject(layer->Add(i % 4))->SetPosition(i, i);
    MemoryStream out;
    doc->SaveToStream(out, 0);
    return out.bytes();
}

// Opens the layer in parts of 64 and drops it; says how many objects it held.
int openAndDrop()
{
    parallelread::setMinChildren(64);
    MemoryStream in(layerFile());
    const auto doc = ComPtr<TMapDocument>::adopt(new TMapDocument);
    doc->LoadFromStream(in, 0);
    return doc->pages()->get_Count() ? doc->pages()->get_Page(0)->get_Layer(0)->get_Count() : 0;
}

// Registered before the pool and the release thread are made, so it runs after they ended.
void afterTheThreadsEnded()
{
    const size_t rows = parallelread::rowsReadInParts();
    const int objects = openAndDrop();
    backgroundrelease::waitIdle();
    std::printf("after the threads ended: %d objects, %zu more rows read in parts\n", objects,
                parallelread::rowsReadInParts() - rows);
    std::fflush(stdout);
}

} // namespace

TEST(ThreadsAtExit, AReadAndAReleaseAfterThePoolAndTheReleaseThreadEndedRunOnTheCaller)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        std::atexit(afterTheThreadsEnded);
        ASSERT_EQ(openAndDrop(), kObjects); // makes the pool and the release thread
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, "1");
    child.setProcessEnvironment(env);
    child.start("/proc/self/exe", {"--gtest_filter=ThreadsAtExit.*"});
    ASSERT_TRUE(child.waitForFinished(120'000));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    // Read on the caller alone, as a row of one part: the pool had ended.
    EXPECT_TRUE(out.contains("after the threads ended: 20000 objects, 0 more rows read in parts")) << out.constData();
}
