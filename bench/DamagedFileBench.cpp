// Opening damaged and cut documents beside the whole ones they were made from: a layer of
// 300,000 polylines whose second object's frame claims 0x7FFFFFFF bytes and whose last
// object's frame is one byte short, and a menu nested 400,000 deep whose file is cut in
// half. The target: each opens within 5 times the whole file's open. The counters give the
// file's size and how many of the objects or menus the damage message counts.
#include "docmodel/BackgroundRelease.h"
#include "docmodel/ChunkTags.h"
#include "docmodel/DocMessages.h"
#include "docmodel/LittleEndian.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapScriptData.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 300'000;
constexpr int kMenuDepth = 400'000;

using Bytes = std::vector<std::uint8_t>;

Bytes saved(TMapDocument *doc)
{
    MemoryStream out;
    if (doc->SaveToStream(out, 0) <= 0) std::abort();
    doc->Release();
    return out.bytes();
}

// One page, one layer of polylines of 6 vertices.
Bytes layerFile()
{
    auto *doc = new TMapDocument;
    TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
    for (int i = 0; i < kObjects; ++i) {
        TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
        for (int v = 0; v < 6; ++v) line->AddTop(i * 7 + v * 13, i * 3 - v * 11);
    }
    return saved(doc);
}

// The layer file with object 1's length made 0x7FFFFFFF and the last object's one short.
Bytes damagedLayer(Bytes bytes)
{
    size_t at = docfile::HeaderSize;
    while (at + 8 <= bytes.size() && !(le::getU32(bytes.data() + at) == chunktag::ObjectPolyline &&
                                       le::getU32(bytes.data() + at + 4) < bytes.size() - at))
        ++at;
    std::vector<size_t> objects;
    for (; objects.size() < size_t(kObjects); at += 8 + le::getU32(bytes.data() + at + 4)) objects.push_back(at);
    le::putU32(bytes.data() + objects.back() + 4, le::getU32(bytes.data() + objects.back() + 4) - 1);
    le::putU32(bytes.data() + objects[1] + 4, 0x7FFFFFFF);
    return bytes;
}

// One menu whose items nest `depth` deep.
Bytes deepMenuFile()
{
    auto *doc = new TMapDocument;
    TMapMenus *menus = doc->scriptData()->Menus();
    TMapMenu *menu = menus->get_Menu(menus->Add());
    TMapMenuItem *item = menu->get_Items(menu->Add("level"));
    for (int d = 1; d < kMenuDepth; ++d) item = item->get_Items(item->Add("level"));
    return saved(doc);
}

Bytes firstHalf(Bytes bytes)
{
    bytes.resize(bytes.size() / 2);
    return bytes;
}

struct File {
    QTemporaryDir dir;
    QString path;
    std::int64_t size = 0;
};

// The files, each made and written once.
const File &file(const char *name, Bytes (*make)())
{
    static std::map<std::string, std::unique_ptr<File>> files;
    auto &made = files[name];
    if (!made) {
        made = std::make_unique<File>();
        made->path = made->dir.filePath(QString::fromUtf8(name) + ".vmd");
        const Bytes bytes = make();
        QFile f(made->path);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
            std::abort();
        made->size = std::int64_t(bytes.size());
    }
    return *made;
}

void open(benchmark::State &state, const File &f, std::uint16_t countedKind)
{
    SetMessageSink([](std::string_view) {});
    int counted = 0;
    for (auto _ : state) {
        auto *doc = new TMapDocument;
        if (doc->Open(f.path) != 0) state.SkipWithError("open failed");
        state.PauseTiming();
        counted = doc->lastLoadDamage().count(countedKind);
        doc->Release();
        backgroundrelease::waitIdle();
        state.ResumeTiming();
    }
    state.counters["file_mb"] = double(f.size) / 1e6;
    state.counters["counted_lost"] = counted;
}

const std::uint16_t kObjectKind = chunktag::kindOf(chunktag::ObjectPolyline);
const std::uint16_t kMenuKind = chunktag::kindOf(chunktag::Menu);

void BM_OpenLayerWhole(benchmark::State &state)
{
    open(state, file("layer", layerFile), kObjectKind);
}
void BM_OpenLayerDamaged(benchmark::State &state)
{
    open(state, file("layer-damaged", [] { return damagedLayer(layerFile()); }), kObjectKind);
}
void BM_OpenDeepMenuWhole(benchmark::State &state)
{
    open(state, file("menu", deepMenuFile), kMenuKind);
}
void BM_OpenDeepMenuCut(benchmark::State &state)
{
    open(state, file("menu-cut", [] { return firstHalf(deepMenuFile()); }), kMenuKind);
}

BENCHMARK(BM_OpenLayerWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLayerDamaged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDeepMenuWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDeepMenuCut)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
