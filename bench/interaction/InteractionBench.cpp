// The environment at work on a large document: a page of short polylines (five vertices
// each) and a comm layer of one line comm for every ten of them, the map page showing 1% of
// the page's area. Each benchmark goes from the event to the painted frame (the events sent
// as the window system sends them, queued work run, the window grabbed as the screen would
// show it):
// - a click that selects a polyline, and a drag of it by three pixels (which moves it);
// - a key press in the code editor;
// - the modified check after a key release, which compares the document's revision with
//   the saved one and shows the answer in the main window's title.
// Target: each within 16 ms, and the same (within noise) for 10,000 and for 1,000,000
// polylines, so that nothing per event grows with the document. A 1% view of the larger
// document holds a hundred times the polylines of the smaller one's, so the frame alone (the
// view painted without an event) is measured beside them: what the events add to it is what
// must not grow.
#include "codeedit/KivQuillpad.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapScriptData.h"
#include "ide/DocTypePipeline.h"
#include "ide/Environment.h"
#include "ide/MapEditorControl.h"
#include "ide/UMapForm.h"
#include "ide/UQuillpad.h"
#include "ide/UnsavedChanges.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <random>

namespace {

// The polyline that the click and the drag take, under the middle of the view.
constexpr int kTargetX = 100;
constexpr int kTargetY = 100;
constexpr int kTargetLength = 60;

// A document of `polylines` polylines and a tenth as many line comms, spread over a square
// `side` map points wide; the target polyline lies on top of them.
bool writeDocument(const QString &path, int polylines, int side)
{
    auto *document = new TMapDocument;
    TMapPage *page = document->pages()->get_Page(document->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
    std::mt19937 random(7);
    std::uniform_int_distribution<int> at(0, side), step(-8, 8);
    for (int i = 0; i < polylines; ++i) {
        TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
        line->setLineWidth(1);
        int x = at(random), y = at(random);
        for (int v = 0; v < 5; ++v) line->AddTop(x += step(random), y += step(random));
    }
    TMapObject *target = layer->get_MapObject(layer->Add(TMapObject::Polyline));
    target->setLineWidth(1);
    target->AddTop(kTargetX, kTargetY);
    target->AddTop(kTargetX + kTargetLength, kTargetY);
    TMapComms *comms = page->commLevels()->get_Layer(page->commLevels()->Add());
    for (int i = 0; i < polylines / 10; ++i) {
        TMapComm *comm = comms->get_CommObject(comms->Add());
        const int x = at(random), y = at(random);
        comm->AddNode(x, y);
        comm->AddNode(x + 12, y + 5);
    }
    document->scriptData()->Functions()->Add("Main");
    const bool ok = document->SaveToFile(path) == TMapDocument::SaveOk;
    document->Release();
    return ok;
}

// The environment's main and editor windows with a document open, made once per size.
struct Environment {
    QTemporaryDir dir;
    std::unique_ptr<TQuillpad> main = std::make_unique<TQuillpad>();
    std::unique_ptr<TMapWin> editor;

    explicit Environment(int polylines)
    {
        ::Environment::instance().main = main.get();
        editor = std::make_unique<TMapWin>(main->dialogs());
        ::Environment::instance().editor = editor.get();
        main->attachEditor(*editor);
        main->pipeline()->scriptsFolder = dir.path();
        editor->resize(1000, 760);
        editor->show();
        editor->showPage(TMapWin::MapPageIndex);
        QCoreApplication::processEvents();
        // The view shows 1% of the page: the page is ten views wide and high.
        const QSize view = editor->MapControl->size();
        const QString path = QDir(dir.path()).filePath(QStringLiteral("large.vmd"));
        if (!writeDocument(path, polylines, 10 * std::max(view.width(), view.height()))) return;
        main->fileDialogs.openFileName = [path](const QString &) { return path; };
        main->OpenClick();
        page()->setCurrentLayerIndex(0);
        page()->SetViewCoord(0, 0);
        editor->MapControl->SetMode(9);
        editor->MapControl->Paint();
        QCoreApplication::processEvents();
    }
    TMapPage *page() const { return editor->document()->pages()->get_Page(0); }
    // The polyline under the click, the last of the layer.
    TMapObject *target() const
    {
        TMapObjects *layer = page()->get_Layer(0);
        return layer->get_MapObject(layer->get_Count() - 1);
    }
    MapEditorControl *map() const { return editor->MapControl; }
    bool ready() const { return editor->document()->pages()->get_Count() == 1; }
};

// The environments made so far, by size; they go before the application object does.
std::map<int, std::unique_ptr<Environment>> made;

Environment &environmentOf(int polylines)
{
    std::unique_ptr<Environment> &e = made[polylines];
    if (!e) e = std::make_unique<Environment>(polylines);
    return *e;
}

QPoint targetPixel(const Environment &e)
{
    const MapPoint origin = e.page()->GetViewCoord();
    return {kTargetX + kTargetLength / 2 - origin.x, kTargetY - origin.y};
}

// The frame the screen would show: the widget painted into an image.
void paintFrame(QWidget *widget)
{
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(widget->grab());
}

void moveMouse(QWidget *widget, QPoint to, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void BM_ClickThatSelects(benchmark::State &state)
{
    Environment &e = environmentOf(int(state.range(0)));
    if (!e.ready()) return state.SkipWithError("the document did not open");
    const QPoint at = targetPixel(e);
    for (auto _ : state) {
        moveMouse(e.map(), at, Qt::NoButton);
        QTest::mouseClick(e.map(), Qt::LeftButton, {}, at);
        paintFrame(e.map());
    }
    if (!e.target()->selected()) state.SkipWithError("the click did not select the polyline");
}

void BM_DragOfOneObject(benchmark::State &state)
{
    Environment &e = environmentOf(int(state.range(0)));
    if (!e.ready()) return state.SkipWithError("the document did not open");
    int direction = 1;
    for (auto _ : state) {
        const QPoint from = targetPixel(e);
        const QPoint to = from + QPoint(0, 3 * direction);
        moveMouse(e.map(), from, Qt::NoButton);
        QTest::mousePress(e.map(), Qt::LeftButton, {}, from);
        moveMouse(e.map(), to, Qt::LeftButton);
        QTest::mouseRelease(e.map(), Qt::LeftButton, {}, to);
        paintFrame(e.map());
        direction = -direction; // back and forth, so that the target stays under the view
    }
}

void BM_KeyPressInTheCodeEditor(benchmark::State &state)
{
    Environment &e = environmentOf(int(state.range(0)));
    if (!e.ready()) return state.SkipWithError("the document did not open");
    e.editor->OpenFunction(0);
    TKivQuillpad *code = e.editor->CodeEditor;
    code->setFocus();
    int typed = 0;
    for (auto _ : state) {
        QTest::keyClick(code, ++typed % 64 == 0 ? Qt::Key_Return : Qt::Key_A);
        paintFrame(code);
    }
    e.editor->showPage(TMapWin::MapPageIndex);
}

void BM_FrameAlone(benchmark::State &state)
{
    Environment &e = environmentOf(int(state.range(0)));
    if (!e.ready()) return state.SkipWithError("the document did not open");
    for (auto _ : state) {
        e.map()->Paint();
        paintFrame(e.map());
    }
}

// A key release on the map asks the environment whether the document is modified, and the
// title shows the answer.
void BM_ModifiedCheck(benchmark::State &state)
{
    Environment &e = environmentOf(int(state.range(0)));
    if (!e.ready()) return state.SkipWithError("the document did not open");
    for (auto _ : state) {
        QTest::keyRelease(e.map(), Qt::Key_Shift);
        paintFrame(e.main.get());
        benchmark::DoNotOptimize(e.main->unsavedChanges().isModified());
    }
}

} // namespace

BENCHMARK(BM_FrameAlone)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClickThatSelects)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DragOfOneObject)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyPressInTheCodeEditor)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModifiedCheck)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.clear();
    return 0;
}
