// Painting a page of 100,000 map objects of mixed types and 10,000 comms into a 1920 x 1080
// window, grid and compass included.
// - The whole page in view, beside the same geometry drawn straight through QPainter: the
//   target is at most 0.3 times the direct drawing. The page paints its bands on several
//   threads, so both are timed by the clock on the wall.
// - Zoomed in on 1% of the page, and a page ten views wide and high seen at its centre:
//   the frame time must follow what is visible.
#include "docmodel/PaintTarget.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "bench/QtBenchmarkMain.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr int kObjects = 100000;
constexpr int kComms = 10000;
constexpr int kRasterSide = 16;
constexpr int kMarkSide = 12;

// The page's geometry as QPainter draws it.
struct Direct {
    std::vector<std::pair<QRgb, QPolygon>> polylines, polygons, comms;
    std::vector<std::pair<QRgb, QPoint>> rasters, marks;
};

struct Scene {
    TMapDocument *doc = new TMapDocument;
    TMapPage *page = nullptr;
    ImagePaintTarget window{kViewWidth, kViewHeight};
    Direct direct;
    ~Scene() { doc->Release(); }
};

// Objects spread over `width` x `height` map points: 40% polylines and 30% polygons of 10
// vertices in 30-point steps, 20% 16 x 16 rasters, 10% multi-state marks; and comms of 4
// nodes. Layers of 10,000 objects each.
Scene &scene(int width, int height)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Scene>> cache;
    auto &slot = cache[{width, height}];
    if (slot) return *slot;
    slot = std::make_unique<Scene>();
    Scene &s = *slot;
    s.doc->pages()->Add();
    s.page = s.doc->pages()->get_Page(0);
    s.doc->SetWindow({&s.window, 0, 0, kViewWidth, kViewHeight});
    std::mt19937 random(width);
    std::uniform_int_distribution<int> startX(30, width - 30), startY(30, height - 30), step(-30, 30);
    auto walk = [&](int count, auto add) {
        int x = startX(random), y = startY(random);
        for (int v = 0; v < count; ++v) {
            x = std::clamp(x + step(random), 0, width - 1);
            y = std::clamp(y + step(random), 0, height - 1);
            add(x, y);
        }
    };
    for (int i = 0; i < kObjects; ++i) {
        if (i % 10000 == 0) s.page->AddLayer();
        TMapObjects *layer = s.page->get_Layer(s.page->get_LayerCount() - 1);
        const std::uint32_t color = std::uint32_t(random()) & 0xFFFFFF;
        const QRgb rgb = qRgb(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
        const int kind = i % 10;
        if (kind < 7) {
            TMapObject *o = layer->get_MapObject(layer->Add(TMapObject::Polyline));
            QPolygon polygon;
            walk(10, [&](int x, int y) {
                o->AddTop(x, y);
                polygon << QPoint(x, y);
            });
            o->setLineWidth(kind < 4 ? 1 : 0);
            o->set_Color(color);
            (kind < 4 ? s.direct.polylines : s.direct.polygons).push_back({rgb, polygon});
        } else if (kind < 9) {
            TMapObject *o = layer->get_MapObject(layer->AddRasterObject());
            o->AllocRaster(kRasterSide, kRasterSide);
            for (int k = 0; k < kRasterSide; ++k) o->SetPixel(k, k, true);
            const QPoint at(startX(random), startY(random));
            o->SetPosition(at.x(), at.y());
            o->set_Color(color);
            s.direct.rasters.push_back({rgb, at});
        } else {
            TMapObject *o = layer->get_MapObject(layer->Add(TMapObject::MultiState));
            TMapMarks *states = o->stateMarks();
            states->get_Items(states->Add())->AddFigure(ftRectangle, 0, 0, kMarkSide, kMarkSide, 0, 0, 0, 0, 0,
                                                        std::int32_t(color), 1);
            o->set_Color(0); // state 0
            const QPoint at(startX(random), startY(random));
            o->SetPosition(at.x(), at.y());
            s.direct.marks.push_back({rgb, at});
        }
    }
    TMapCommLevels *levels = s.page->commLevels();
    TMapComms *comms = levels->get_Layer(levels->Add());
    for (int i = 0; i < kComms; ++i) {
        TMapComm *comm = comms->get_CommObject(comms->Add());
        QPolygon polygon;
        walk(4, [&](int x, int y) {
            polygon << QPoint(x, y);
        });
        // Placed after the walk: coincident nodes link, which a drawing benchmark does not need.
        for (const QPoint &p : polygon) comm->AddNode(p.x(), p.y());
        comm->set_Color(0x00FFFF);
        s.direct.comms.push_back({qRgb(255, 255, 0), polygon});
    }
    return s;
}

void BM_PaintWholePage(benchmark::State &state)
{
    Scene &s = scene(kViewWidth, kViewHeight);
    s.page->set_Scale(100);
    s.page->SetViewCoord(0, 0);
    for (auto _ : state) s.page->Paint();
    int drawn = 0;
    for (int i = 0; i < s.page->get_LayerCount(); ++i) drawn += int(s.page->get_Layer(i)->drawnObjects().size());
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_PaintWholePage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintSameGeometryWithQPainter(benchmark::State &state)
{
    const Direct &d = scene(kViewWidth, kViewHeight).direct;
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    QImage window(kViewWidth, kViewHeight, QImage::Format_RGB32);
    // Each raster object's picture, made once: its diagonal in its colour, the rest clear.
    std::vector<QImage> rasters;
    for (const auto &[rgb, at] : d.rasters) {
        QImage raster(kRasterSide, kRasterSide, QImage::Format_ARGB32_Premultiplied);
        raster.fill(Qt::transparent);
        for (int k = 0; k < kRasterSide; ++k) raster.setPixel(k, k, rgb);
        rasters.push_back(raster);
    }
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(image.rect(), QColor(0x7F, 0x7F, 0x7F));
        for (const auto &[rgb, polygon] : d.polylines) {
            p.setPen(QPen(QColor(rgb), 0));
            p.drawPolyline(polygon);
        }
        for (const auto &[rgb, polygon] : d.polygons) {
            p.setPen(QPen(QColor(rgb), 0));
            p.setBrush(QColor(rgb));
            p.drawPolygon(polygon);
        }
        for (size_t i = 0; i < rasters.size(); ++i) p.drawImage(d.rasters[i].second, rasters[i]);
        for (const auto &[rgb, at] : d.marks) {
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(QColor(rgb));
            p.drawRect(at.x(), at.y(), kMarkSide, kMarkSide);
        }
        for (const auto &[rgb, polygon] : d.comms) {
            p.setPen(QPen(QColor(rgb), 0));
            p.drawPolyline(polygon);
        }
        p.end();
        QPainter w(&window);
        w.drawImage(0, 0, image);
    }
}
BENCHMARK(BM_PaintSameGeometryWithQPainter)->Unit(benchmark::kMillisecond)->UseRealTime();

// Zoom 1000 on the page: a view of 192 x 108 map points, 1% of it.
void BM_PaintZoomedInOnePercent(benchmark::State &state)
{
    Scene &s = scene(kViewWidth, kViewHeight);
    s.page->set_Scale(1000);
    s.page->SetViewCoord(kViewWidth / 2, kViewHeight / 2);
    for (auto _ : state) s.page->Paint();
    int drawn = 0;
    for (int i = 0; i < s.page->get_LayerCount(); ++i) drawn += int(s.page->get_Layer(i)->drawnObjects().size());
    state.counters["drawn"] = drawn;
    s.page->set_Scale(100);
}
BENCHMARK(BM_PaintZoomedInOnePercent)->Unit(benchmark::kMillisecond);

// A page ten views wide and ten high at zoom 100, seen at its centre: 1% of it shows.
void BM_PaintOnePercentOfALargePage(benchmark::State &state)
{
    Scene &s = scene(kViewWidth * 10, kViewHeight * 10);
    s.page->SetViewCoord(kViewWidth * 5, kViewHeight * 5);
    for (auto _ : state) s.page->Paint();
    int drawn = 0;
    for (int i = 0; i < s.page->get_LayerCount(); ++i) drawn += int(s.page->get_Layer(i)->drawnObjects().size());
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_PaintOnePercentOfALargePage)->Unit(benchmark::kMillisecond);

// The same page seen where nothing lies: what skipping every object costs.
void BM_PaintLargePageNothingInView(benchmark::State &state)
{
    Scene &s = scene(kViewWidth * 10, kViewHeight * 10);
    s.page->SetViewCoord(-kViewWidth * 5, -kViewHeight * 5);
    for (auto _ : state) s.page->Paint();
}
BENCHMARK(BM_PaintLargePageNothingInView)->Unit(benchmark::kMillisecond);

// An empty page: the fixed cost of a paint (background, grid, compass, copy).
void BM_PaintEmptyPage(benchmark::State &state)
{
    TMapDocument *doc = new TMapDocument;
    ImagePaintTarget window(kViewWidth, kViewHeight);
    doc->pages()->Add();
    doc->SetWindow({&window, 0, 0, kViewWidth, kViewHeight});
    for (auto _ : state) doc->pages()->get_Page(0)->Paint();
    doc->Release();
}
BENCHMARK(BM_PaintEmptyPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarksUnder<QGuiApplication>(argc, argv);
}
