// Opening, saving and dropping a document whose one layer holds 1,000,000 polylines of 10
// vertices, beside reading the same file with read() and writing the same bytes with
// write(). The targets: open at most 8 times the read, save at most 5 times the write, the
// memory the open document keeps resident at most 2 times the file (the counter
// resident_x_file: the growth of the resident set from before the open to after it, with
// the heap trimmed before), and opening a small document in its place (which drops the
// large one, as the window does) within 100 ms.
#include "docmodel/BackgroundRelease.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"

#include "PlainFileIo.h"
#include "ProcessMemory.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kPolylines = 1'000'000;
constexpr int kVertices = 10;

class PolylineFile {
public:
    PolylineFile()
    {
        auto *doc = new TMapDocument;
        TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
        TMapObjects *layer = page->get_Layer(page->AddLayer());
        for (int i = 0; i < kPolylines; ++i) {
            TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
            for (int v = 0; v < kVertices; ++v) line->AddTop(i * 7 + v * 13, i * 3 - v * 11);
        }
        path_ = dir_.filePath("polylines.vmd");
        if (doc->SaveToFile(path_) != 0) std::abort();
        doc->Release();
        QFile f(path_);
        if (!f.open(QIODevice::ReadOnly)) std::abort();
        const QByteArray all = f.readAll();
        bytes_.assign(all.begin(), all.end());
    }
    const QString &path() const { return path_; }
    const std::vector<char> &bytes() const { return bytes_; }
    QString scratchPath(const char *name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString path_;
    std::vector<char> bytes_;
};

const PolylineFile &file()
{
    static const PolylineFile made;
    return made;
}

void setBytes(benchmark::State &state)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file().bytes().size()));
}

void BM_ReadWholeFile(benchmark::State &state)
{
    std::vector<char> buffer(file().bytes().size());
    const std::string path = file().path().toStdString();
    for (auto _ : state) {
        if (ReadWholeFile(path, buffer) != buffer.size()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    setBytes(state);
}

void BM_OpenPolylineLayer(benchmark::State &state)
{
    const QString path = file().path(); // made before the timing starts
    std::int64_t resident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t before = TrimmedResidentBytes();
        state.ResumeTiming();
        auto *doc = new TMapDocument;
        if (doc->Open(path) != 0) state.SkipWithError("open failed");
        state.PauseTiming();
        resident = std::max(resident, ResidentBytes() - before);
        if (doc->pages()->get_Page(0)->get_Layer(0)->get_Count() != kPolylines) state.SkipWithError("objects lost");
        doc->Release();
        backgroundrelease::waitIdle();
        state.ResumeTiming();
    }
    setBytes(state);
    state.counters["resident_x_file"] = double(resident) / double(file().bytes().size());
}

// A small document opened into the document that holds the layer, after the layer was
// searched once (as painting does): what the window waits for while the objects go.
void BM_OpenSmallAfterPolylineLayer(benchmark::State &state)
{
    const QString small = file().scratchPath("small.vmd");
    {
        auto *empty = new TMapDocument;
        empty->pages()->Add();
        if (empty->SaveToFile(small) != 0) state.SkipWithError("save failed");
        empty->Release();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto *doc = new TMapDocument;
        if (doc->Open(file().path()) != 0) state.SkipWithError("open failed");
        (void)doc->pages()->get_Page(0)->get_Layer(0)->FindObject(0, 0);
        state.ResumeTiming();
        if (doc->Open(small) != 0) state.SkipWithError("open failed");
        state.PauseTiming();
        doc->Release();
        backgroundrelease::waitIdle();
        state.ResumeTiming();
    }
}

void BM_PlainWrite(benchmark::State &state)
{
    const std::string target = file().scratchPath("plain.vmd").toStdString();
    for (auto _ : state) SafeWriteFile(target, file().bytes());
    setBytes(state);
}

void BM_SavePolylineLayer(benchmark::State &state)
{
    auto *doc = new TMapDocument;
    if (doc->Open(file().path()) != 0) state.SkipWithError("open failed");
    const QString target = file().scratchPath("saved.vmd");
    for (auto _ : state)
        if (doc->SaveToFile(target) != 0) state.SkipWithError("save failed");
    doc->Release();
    setBytes(state);
}

// The layer's own chunk from and into memory, without the file and the document around it.
void BM_ReadLayerChunk(benchmark::State &state)
{
    auto *doc = new TMapDocument;
    doc->Open(file().path());
    MemoryStream bytes;
    doc->pages()->get_Page(0)->get_Layer(0)->WriteChunk(bytes, 0);
    auto *layer = new TMapObjects(nullptr, nullptr);
    for (auto _ : state) {
        if (layer->ReadChunk(bytes, 0) != bytes.size()) state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
    layer->Release();
    doc->Release();
}

void BM_WriteLayerChunk(benchmark::State &state)
{
    auto *doc = new TMapDocument;
    doc->Open(file().path());
    const TMapObjects &layer = *doc->pages()->get_Page(0)->get_Layer(0);
    std::int64_t size = 0;
    for (auto _ : state) {
        MemoryStream bytes;
        size = layer.WriteChunk(bytes, 0);
        benchmark::DoNotOptimize(bytes.bytes().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
    doc->Release();
}

BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLayerChunk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLayerChunk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPolylineLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSmallAfterPolylineLayer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePolylineLayer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
