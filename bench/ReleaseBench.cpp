// Dropping a document whose one layer holds 1,000,000 map objects of all four types (a
// quarter each: rasters, polylines, library-mark objects, multi-state objects with a state
// picture, every one with a caption: LargeLayer.h), as the window drops it when a small
// document is opened in its place: the window's thread waits at most 100 ms (the time
// measured), and once the objects are gone the resident set is within 50 MB of the empty
// program's (the counter resident_over_empty_mb), also while a script holds 165 of the
// objects, one in each 6,061 (the argument).
#include "docmodel/BackgroundRelease.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"

#include "ProcessMemory.h"
#include "tests/support/LargeLayer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kObjects = 1'000'000;

// The resident set before anything was made.
const std::int64_t emptyProgram = TrimmedResidentBytes();

class MixedFile {
public:
    MixedFile()
    {
        path_ = dir_.filePath("mixed.vmd");
        small_ = dir_.filePath("small.vmd");
        if (!saveLargeLayer(path_, kObjects)) std::abort();
        auto *empty = new TMapDocument;
        empty->pages()->Add();
        if (empty->SaveToFile(small_) != 0) std::abort();
        empty->Release();
        backgroundrelease::waitIdle();
    }
    const QString &path() const { return path_; }
    const QString &small() const { return small_; }

private:
    QTemporaryDir dir_;
    QString path_;
    QString small_;
};

const MixedFile &file()
{
    static const MixedFile made;
    return made;
}

void BM_DropMixedLayer(benchmark::State &state)
{
    const int every = int(state.range(0)); // one object held in so many; 0 none
    const QString path = file().path();
    std::int64_t over = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto *doc = new TMapDocument;
        if (doc->Open(path) != 0) state.SkipWithError("open failed");
        TMapObjects *layer = doc->pages()->get_Page(0)->get_Layer(0);
        (void)layer->FindObject(0, 0); // searched once, as painting does
        std::vector<ComPtr<TMapObject>> held;
        for (int i = every / 2; every && i < kObjects; i += every) held.emplace_back(layer->get_MapObject(i));
        state.ResumeTiming();
        if (doc->Open(file().small()) != 0) state.SkipWithError("open failed");
        state.PauseTiming();
        backgroundrelease::waitIdle();
        over = std::max(over, ResidentBytes() - emptyProgram);
        state.counters["held"] = double(held.size());
        held.clear();
        doc->Release();
        backgroundrelease::waitIdle();
        state.ResumeTiming();
    }
    state.counters["resident_over_empty_mb"] = double(over) / double(1 << 20);
}

BENCHMARK(BM_DropMixedLayer)->Arg(0)->Arg(6'061)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
