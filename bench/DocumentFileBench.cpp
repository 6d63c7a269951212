// Opening and saving documents of about 100 MB (pages and layers with user properties),
// beside reading the same file into memory with read() and writing the same bytes with
// write(). The targets: open at most 8 times the read, the memory the open document keeps
// resident at most 2 times the file (resident_x_file, as in the layer benchmark), save at
// most 5 times the write.
#include "docmodel/BackgroundRelease.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"

#include "PlainFileIo.h"
#include "ProcessMemory.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kFileBytes = 100'000'000;
constexpr int kLayersPerPage = 10;
constexpr int kUserProperties = 10;

// Gives `schema` and `values` user properties of three types, with texts of `textLength`.
void addUserProperties(TParams &schema, TObjectParam &values, int seed, int textLength)
{
    for (int i = 0; i < kUserProperties; ++i) {
        const std::int32_t type = i % 4 == 0 ? ptInteger : i % 4 == 1 ? ptFloat : ptString;
        schema.Add(100000 + i, "Property " + std::to_string(i), type, "");
    }
    values.EnsureValues();
    for (int i = 0; i < kUserProperties; ++i) {
        values.SetValue(100000 + i, i % 4 == 0   ? std::to_string(seed * 31 + i)
                                    : i % 4 == 1 ? "0.25"
                                                 : std::string(size_t(textLength), char('a' + (seed + i) % 26)));
    }
}

void addPage(TMapDocument &doc, int seed, int textLength)
{
    TMapPage *page = doc.pages()->get_Page(doc.pages()->Add());
    addUserProperties(*page->schema(), *page->values(), seed, textLength);
    for (int l = 0; l < kLayersPerPage; ++l) {
        TMapObjects *layer = page->get_Layer(page->AddLayer());
        addUserProperties(*layer->layerSchema(), *layer->layerValues(), seed + l, textLength);
    }
}

// A document file of about 100 MB whose property texts have `textLength` bytes.
class SyntheticFile {
public:
    explicit SyntheticFile(int textLength)
    {
        auto *doc = new TMapDocument;
        addPage(*doc, 0, textLength);
        MemoryStream onePage;
        const std::int64_t pageBytes = doc->SaveToStream(onePage, 0);
        for (std::int64_t p = 1; p < kFileBytes / pageBytes; ++p) addPage(*doc, int(p), textLength);
        path_ = dir_.filePath("synthetic.vmd");
        if (doc->SaveToFile(path_) != 0) std::abort();
        doc->Release();
        QFile f(path_);
        if (!f.open(QIODevice::ReadOnly)) std::abort();
        const QByteArray all = f.readAll();
        bytes_.assign(all.begin(), all.end());
    }
    const QString &path() const { return path_; }
    std::string localPath() const { return path_.toStdString(); }
    const std::vector<char> &bytes() const { return bytes_; }
    QString scratchPath(const char *name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString path_;
    std::vector<char> bytes_;
};

// The file for the benchmark's argument (the text length), made once.
const SyntheticFile &synthetic(const benchmark::State &state)
{
    static std::map<std::int64_t, std::unique_ptr<SyntheticFile>> files;
    auto &file = files[state.range(0)];
    if (!file) file = std::make_unique<SyntheticFile>(int(state.range(0)));
    return *file;
}

void BM_ReadWholeFile(benchmark::State &state)
{
    const std::string path = synthetic(state).localPath();
    std::vector<char> buffer(synthetic(state).bytes().size());
    for (auto _ : state) {
        if (ReadWholeFile(path, buffer) != buffer.size()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(buffer.size()));
}

void BM_OpenDocument(benchmark::State &state)
{
    const QString path = synthetic(state).path(); // made before the timing starts
    std::int64_t resident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t before = TrimmedResidentBytes();
        state.ResumeTiming();
        auto *doc = new TMapDocument;
        if (doc->Open(path) != 0) state.SkipWithError("open failed");
        state.PauseTiming();
        resident = std::max(resident, ResidentBytes() - before);
        doc->Release();
        backgroundrelease::waitIdle();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(synthetic(state).bytes().size()));
    state.counters["resident_x_file"] = double(resident) / double(synthetic(state).bytes().size());
}

void BM_PlainWrite(benchmark::State &state)
{
    const std::string target = synthetic(state).scratchPath("plain.vmd").toStdString();
    const std::vector<char> &bytes = synthetic(state).bytes();
    for (auto _ : state) SafeWriteFile(target, bytes);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void BM_SaveDocument(benchmark::State &state)
{
    auto *doc = new TMapDocument;
    if (doc->Open(synthetic(state).path()) != 0) state.SkipWithError("open failed");
    const QString target = synthetic(state).scratchPath("saved.vmd");
    for (auto _ : state) {
        if (doc->SaveToFile(target) != 0) state.SkipWithError("save failed");
    }
    doc->Release();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(synthetic(state).bytes().size()));
}

// Texts of 200 bytes (many small elements) and of 2000 bytes (fewer, larger ones).
BENCHMARK(BM_ReadWholeFile)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocument)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocument)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
