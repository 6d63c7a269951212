// Dropping a document whose one layer holds 1,000,000 map objects of all four types (a
// quarter each: rasters, ten-vertex polylines, library-mark objects, multi-state objects
// with a state picture, every one with a caption), as the window drops it when a small
// document is opened in its place: the window's thread waits at most 100 ms (the time
// measured), and once the objects are gone the resident set is within 50 MB of the empty
// program's (the counter resident_over_empty_mb), also while a script holds 165 of the
// objects, one in each 6,061 (the argument).
#include "docmodel/BackgroundRelease.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TObjectParam.h"

#include "ProcessMemory.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 1'000'000;

// The resident set before anything was made.
const std::int64_t emptyProgram = TrimmedResidentBytes();

class MixedFile {
public:
    MixedFile()
    {
        auto *doc = new TMapDocument;
        TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
        TMapObjects *layer = page->get_Layer(page->AddLayer());
        for (int i = 0; i < kObjects; ++i) {
            TMapObject *o = layer->get_MapObject(layer->Add(i % 4));
            switch (o->type()) {
            case TMapObject::Raster: o->AllocRaster(8, 4); break;
            case TMapObject::Polyline:
                for (int v = 0; v < 10; ++v) o->AddTop(i * 7 + v * 13, i * 3 - v * 11);
                break;
            case TMapObject::LibraryMark: o->SetPosition(i, -i); break;
            case TMapObject::MultiState:
                o->stateMarks()->get_Items(o->stateMarks()->Add())->AddFigure(1, 0, 0, 9, 9, 0, 0, 0, 0, 255, -1, 1);
                break;
            }
            o->values()->SetValue(TMapObjects::Caption, "object " + std::to_string(i));
        }
        path_ = dir_.filePath("mixed.vmd");
        small_ = dir_.filePath("small.vmd");
        if (doc->SaveToFile(path_) != 0) std::abort();
        doc->Release();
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
