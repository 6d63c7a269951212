// Drawing map objects into a 1920 x 1080 image through the device context.
// - 100,000 polylines of 10 vertices, all visible, beside the same polylines drawn straight
//   through QPainter: the target is at most 1.5 times the direct drawing.
// - 10,000 of those polylines drawn with a line-style mark repeated along them.
// - A view showing 1% of a layer of 1,000,000 objects, beside drawing just the objects it
//   shows: the time must follow what is visible, not the size of the layer. Painted as a
//   page paints its layers, the target is at most 1.2 times the visible objects alone, and
//   a view where nothing lies under 1 ms.
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TParams.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/ImageDc.h"
#include "bench/QtBenchmarkMain.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <random>
#include <vector>

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr int kVertices = 10;

struct Layer {
    ComPtr<TParams> schema = ComPtr<TParams>::adopt(new TParams);
    OwnedList<TMapObject> objects;
    std::vector<QPolygon> polygons; // the same polylines, for QPainter
};

// `count` polylines of random 30-pixel steps inside a box of `width` x `height` map points.
Layer &layer(int count, int width, int height)
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Layer>> cache;
    auto &slot = cache[{count, width, height}];
    if (slot) return *slot;
    slot = std::make_unique<Layer>();
    std::mt19937 random(count);
    std::uniform_int_distribution<int> startX(30, width - 30), startY(30, height - 30);
    std::uniform_int_distribution<int> step(-30, 30);
    for (int i = 0; i < count; ++i) {
        auto *o = new TMapObject(nullptr, slot->schema.get(), TMapObject::Polyline, nullptr);
        o->setLineWidth(1);
        o->set_Color(std::uint32_t(random()) & 0xFFFFFF);
        QPolygon polygon;
        int x = startX(random), y = startY(random);
        for (int v = 0; v < kVertices; ++v) {
            x = std::clamp(x + step(random), 0, width - 1);
            y = std::clamp(y + step(random), 0, height - 1);
            o->AddTop(x, y);
            polygon << QPoint(x, y);
        }
        slot->objects.append(o);
        slot->polygons.push_back(polygon);
    }
    return *slot;
}

void BM_DrawPolylineObjects(benchmark::State &state)
{
    Layer &l = layer(100000, kViewWidth, kViewHeight);
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        gdi::ImageDc dc(image);
        int drawn = 0;
        for (int i = 0; i < l.objects.size(); ++i)
            drawn += l.objects.at(i)->Draw(dc, 0, 0, kViewWidth, kViewHeight, 100);
        benchmark::DoNotOptimize(drawn);
    }
}
BENCHMARK(BM_DrawPolylineObjects)->Unit(benchmark::kMillisecond);

void BM_DrawPolylinesWithQPainter(benchmark::State &state)
{
    Layer &l = layer(100000, kViewWidth, kViewHeight);
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int i = 0; i < l.objects.size(); ++i) {
            p.setPen(QPen(QColor(QRgb(l.objects.at(i)->get_Color())), 0));
            p.drawPolyline(l.polygons[size_t(i)]);
        }
    }
}
BENCHMARK(BM_DrawPolylinesWithQPainter)->Unit(benchmark::kMillisecond);

// Polylines whose library object is a multi-state mark: each is drawn as that mark (a 6 x 4
// dash) repeated along it.
void BM_DrawMarkStyledPolylines(benchmark::State &state)
{
    Layer &l = layer(10000, kViewWidth, kViewHeight);
    OwnedList<TMapObject> library;
    auto alive = std::make_shared<MarkLibraryList>(std::make_shared<const OwnedList<TMapObject> *>(&library));
    auto *style = new TMapObject(nullptr, l.schema.get(), TMapObject::MultiState, nullptr);
    TMapMark *dash = style->stateMarks()->get_Items(style->stateMarks()->Add());
    dash->AddFigure(ftRectangle, 0, 0, 6, 4, 0, 0, 0, 0, 0, 0, 1);
    style->set_Color(0);
    library.append(style);
    std::vector<ComPtr<TMapObject>> lines;
    for (int i = 0; i < l.objects.size(); ++i) {
        auto line = ComPtr<TMapObject>::adopt(
            new TMapObject(nullptr, l.schema.get(), TMapObject::Polyline, alive));
        for (const TMapObject::Vertex &v : l.objects.at(i)->vertices()) line->AddTop(v.x, v.y);
        line->setLineWidth(2);
        line->set_MarkIndex(0);
        lines.push_back(line);
    }
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        gdi::ImageDc dc(image);
        for (const ComPtr<TMapObject> &line : lines) line->Draw(dc, 0, 0, kViewWidth, kViewHeight, 100);
    }
    *alive = nullptr;
}
BENCHMARK(BM_DrawMarkStyledPolylines)->Unit(benchmark::kMillisecond);

// A layer ten views wide and ten high: a view at its centre shows about 1% of it.
void BM_DrawOnePercentOfALayer(benchmark::State &state)
{
    const int objects = int(state.range(0));
    Layer &l = layer(objects, kViewWidth * 10, kViewHeight * 10);
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    int drawn = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        gdi::ImageDc dc(image);
        drawn = 0;
        for (int i = 0; i < l.objects.size(); ++i)
            drawn += l.objects.at(i)->Draw(dc, kViewWidth * 5, kViewHeight * 5, kViewWidth, kViewHeight, 100);
    }
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_DrawOnePercentOfALayer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The objects that view shows, drawn on their own.
void BM_DrawTheVisibleObjectsAlone(benchmark::State &state)
{
    Layer &l = layer(1000000, kViewWidth * 10, kViewHeight * 10);
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    std::vector<TMapObject *> visible;
    {
        gdi::ImageDc dc(image);
        for (int i = 0; i < l.objects.size(); ++i)
            if (l.objects.at(i)->Draw(dc, kViewWidth * 5, kViewHeight * 5, kViewWidth, kViewHeight, 100))
                visible.push_back(l.objects.at(i));
    }
    for (auto _ : state) {
        image.fill(Qt::white);
        gdi::ImageDc dc(image);
        for (TMapObject *o : visible) o->Draw(dc, kViewWidth * 5, kViewHeight * 5, kViewWidth, kViewHeight, 100);
    }
    state.counters["drawn"] = double(visible.size());
}
BENCHMARK(BM_DrawTheVisibleObjectsAlone)->Unit(benchmark::kMillisecond);

// The 1,000,000 polylines of that layer as the one layer of a page.
struct PageLayer {
    TMapDocument *doc = new TMapDocument;
    TMapPage *page = nullptr;
    PageLayer()
    {
        page = doc->pages()->get_Page(doc->pages()->Add());
        TMapObjects *target = page->get_Layer(page->AddLayer());
        const Layer &l = layer(1000000, kViewWidth * 10, kViewHeight * 10);
        for (const TMapObject *from : l.objects) {
            TMapObject *o = target->get_MapObject(target->Add(TMapObject::Polyline));
            o->setLineWidth(1);
            o->set_Color(from->get_Color());
            for (const TMapObject::Vertex &v : from->vertices()) o->AddTop(v.x, v.y);
        }
    }
    ~PageLayer() { doc->Release(); }
};

void paintPageLayer(benchmark::State &state, std::int32_t ox, std::int32_t oy)
{
    static PageLayer made;
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        gdi::ImageDc dc(image);
        made.page->DrawContent(dc, ox, oy, kViewWidth, kViewHeight);
    }
    state.counters["drawn"] = double(made.page->get_Layer(0)->drawnObjects().size());
}

void BM_PaintOnePercentOfALayerOnAPage(benchmark::State &state)
{
    paintPageLayer(state, kViewWidth * 5, kViewHeight * 5);
}
BENCHMARK(BM_PaintOnePercentOfALayerOnAPage)->Unit(benchmark::kMillisecond);

void BM_PaintNothingInViewOfALayerOnAPage(benchmark::State &state)
{
    paintPageLayer(state, -kViewWidth * 5, -kViewHeight * 5);
}
BENCHMARK(BM_PaintNothingInViewOfALayerOnAPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarksUnder<QGuiApplication>(argc, argv);
}
