// The map view control offscreen: size, painting, drags, clicks, the find window and the
// navigators.
#include "MapCtlTestSupport.h"

#include "mapctl/NavigatorSpinEdit.h"
#include "mapctl/TKivStrada.h"
#include "mapctl/TMapNavigate.h"
#include "mapctl/inspectors/InspectorWindow.h"
#include "mapctl/inspectors/LayerListBox.h"
#include "mapctl/inspectors/TMapLayersEditor.h"
#include "docmodel/TMapCommLevels.h"

#include <QTabWidget>
#include "platform/gdi/Dc.h"

#include <QTest>

#include <vector>

namespace {

struct FakeFindWindow : MapFindWindow {
    struct Shown {
        TMapPage *page;
        int x, y;
    };
    std::vector<Shown> *shows;
    TMapPage **page;
    FakeFindWindow(std::vector<Shown> *s, TMapPage **p) : shows(s), page(p) {}
    void ShowFor(TMapPage *pg, int x, int y) override { shows->push_back({pg, x, y}); }
    void SetPage(TMapPage *pg) override { *page = pg; }
    bool isShown() const override { return !shows->empty(); }
};

struct FakeStateSelector : MapStateSelector {
    std::vector<TMapComm *> *opened;
    explicit FakeStateSelector(std::vector<TMapComm *> *o) : opened(o) {}
    void Open(TMapComm *comm, QPoint) override { opened->push_back(comm); }
    void Close() override { opened->push_back(nullptr); }
};

struct MapView : ::testing::Test {
    // What the fake tool windows were asked to do; they outlive the view that uses them.
    std::vector<TMapComm *> opened; // by the state selector (null: close)
    std::vector<FakeFindWindow::Shown> shows;
    TMapPage *findPage = nullptr;
    TKivStrada view;
    std::vector<std::string> log;

    MapView()
    {
        view.resize(400, 300);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    TMapPage &page() { return *view.currentPage(); }
    MapPoint origin() { return page().GetViewCoord(); }
    void recordClicks()
    {
        view.OnMapObjectClick = [this](TKivStrada *, TMouseButton, TShiftState, TMapObject *o) {
            log.push_back("object " + std::to_string(o->x()));
        };
        view.OnCommObjectClick = [this](TKivStrada *, TMouseButton, TShiftState, TMapComm *) { log.push_back("comm"); };
    }
    // A comm line across the window's top-left part, over the point (60, 45) at zoom 100.
    TMapComms *commLayerWithComm() { return addCommLine(page(), {{0, 0}, {200, 150}}); }
};

TEST_F(MapView, SmallerThanTheMinimumSnapsBack)
{
    view.resize(100, 50);
    EXPECT_EQ(view.size(), QSize(300, 200));
    view.resize(299, 500);
    EXPECT_EQ(view.size(), QSize(300, 500));
    EXPECT_EQ(page().window().width, 300);
    EXPECT_EQ(page().window().height, 500);
}

TEST_F(MapView, ShowsThePagePaintedOffscreen)
{
    page().set_BGColor(0x0000FF); // red in COLORREF
    int paints = 0;
    view.OnMapPaint = [&](TKivStrada *sender, gdi::Dc &dc, TMapPage *p, const gdi::Rect &) {
        EXPECT_EQ(sender, &view);
        EXPECT_EQ(p, &page());
        EXPECT_EQ(dc.size().cx, 400);
        ++paints;
    };
    view.Paint();
    EXPECT_EQ(paints, 1);
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(155, 155)), QColor(Qt::red));
    EXPECT_EQ(QColor(view.frame().pixel(55, 255)), QColor(Qt::red));
}

TEST_F(MapView, RightDragPansAndSmallStepsAddUp)
{
    page().set_Scale(400);
    page().SetViewCoord(1000, 1000);
    int moves = 0;
    view.OnMapMove = [&](TKivStrada *, TMapPage *p) {
        EXPECT_EQ(p, &page());
        ++moves;
    };
    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(&view, QPoint(103, 100));
    EXPECT_EQ(origin().x, 1000); // 3 pixels at 400 % are less than a map point
    QTest::mouseMove(&view, QPoint(104, 100));
    EXPECT_EQ(origin().x, 999); // together 4 pixels: one map point
    QTest::mouseMove(&view, QPoint(104, 60));
    EXPECT_EQ(origin().y, 1010);
    EXPECT_EQ(moves, 3);
    QTest::mouseRelease(&view, Qt::RightButton, {}, QPoint(104, 60));
}

TEST_F(MapView, DragWithoutPanningMovesTheBackgroundPicture)
{
    view.dragMovesMap = false;
    page().SetViewCoord(0, 0);
    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseMove(&view, QPoint(30, 5));
    QTest::mouseRelease(&view, Qt::RightButton, {}, QPoint(30, 5));
    EXPECT_EQ(page().BackgroundPicture().X, 20);
    EXPECT_EQ(page().BackgroundPicture().Y, -5);
    EXPECT_EQ(origin().x, 0);
    EXPECT_EQ(origin().y, 0);
}

TEST_F(MapView, MouseEventsCarryMapPoints)
{
    page().set_Scale(200);
    page().SetViewCoord(-100, 50);
    view.OnMapMouseDown = [&](TKivStrada *, TMouseButton b, TShiftState s, int x, int y) {
        EXPECT_EQ(b, TMouseButton::mbLeft);
        EXPECT_TRUE(s.has(TShiftState::ssLeft));
        EXPECT_TRUE(s.has(TShiftState::ssShift));
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    view.OnMapMouseMove = [&](TKivStrada *, TShiftState, int x, int y) {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    view.OnMapMouseUp = [&](TKivStrada *, TMouseButton, TShiftState, int x, int y) {
        log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
    QTest::mousePress(&view, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 40));
    QTest::mouseMove(&view, QPoint(21, 41));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(22, 42));
    EXPECT_EQ(log, (std::vector<std::string>{"down -90,70", "move -90,70", "up -89,71"}));

    // Without a current page nothing is reported.
    log.clear();
    view.Document()->pages()->set_CurrentPage(-1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20, 40));
    QTest::mouseMove(&view, QPoint(30, 40));
    EXPECT_TRUE(log.empty());
}

TEST_F(MapView, ClicksReportTheObjectButADragDoesNot)
{
    page().SetViewCoord(0, 0);
    addBox(layerOf(page(), 0), 50, 50, 20, 20);
    recordClicks();
    int ups = 0;
    view.OnMapMouseUp = [&](TKivStrada *, TMouseButton, TShiftState, int, int) { ++ups; };
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(60, 60));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(200, 200)); // nothing there
    EXPECT_EQ(log, std::vector<std::string>{"object 50"});

    log.clear();
    view.setStateSelector(std::make_unique<FakeStateSelector>(&opened));
    view.CommStateSelector = true;
    commLayerWithComm();
    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(60, 45));
    QTest::mouseMove(&view, QPoint(70, 45));
    QTest::mouseMove(&view, QPoint(60, 45)); // back to the comm: still a drag
    QTest::mouseRelease(&view, Qt::RightButton, {}, QPoint(60, 45));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(ups, 3);
}

TEST_F(MapView, ACommHitHidesObjectsAndOpensTheStateSelectorOnRightClicks)
{
    page().SetViewCoord(0, 0);
    addBox(layerOf(page(), 0), 50, 35, 20, 20); // under the comm at (60, 45)
    addBox(layerOf(page(), 0), 250, 200, 20, 20);
    view.setStateSelector(std::make_unique<FakeStateSelector>(&opened));
    TMapComms *layer = commLayerWithComm();

    // Only a right click on a comm opens the selector.
    view.CommStateSelector = true;
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(60, 45));
    EXPECT_TRUE(opened.empty());
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(60, 45));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], layer->get_CommObject(0));
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(260, 210)); // an object: nothing
    EXPECT_EQ(opened.size(), 1u);

    recordClicks();
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(60, 45));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(260, 210));
    EXPECT_EQ(log, (std::vector<std::string>{"comm", "object 250"}));
    EXPECT_EQ(opened.size(), 1u);

    // The comm hides the object under it also when nobody listens for comms.
    log.clear();
    view.OnCommObjectClick = nullptr;
    view.CommStateSelector = false;
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(60, 45));
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(60, 45));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(opened.size(), 1u);

    // A new document: the selector lets go of the old comm.
    view.set_FileName("");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], nullptr);
}

TEST_F(MapView, FindWindowCentresTheFoundPoint)
{
    auto window = std::make_unique<FakeFindWindow>(&shows, &findPage);
    FakeFindWindow *find = window.get();
    view.setFindWindow(std::move(window));
    EXPECT_EQ(findPage, &page());
    EXPECT_FALSE(view.get_FindDialog());

    page().set_Scale(50);
    find->OnFocused(5000, -3000);
    // Half the window is (200, 150) pixels, (400, 300) map points at 50 %.
    EXPECT_EQ(origin().x, 4600);
    EXPECT_EQ(origin().y, -3300);

    view.ShowFindDialog();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].page, &page());
    EXPECT_EQ(shows[0].x, -1);
    EXPECT_TRUE(view.get_FindDialog());
    view.Document()->pages()->set_CurrentPage(-1);
    view.ShowFindDialog();
    EXPECT_EQ(shows.size(), 1u);

    // A new document gives the window its page.
    view.set_FileName("");
    EXPECT_EQ(findPage, view.currentPage());
}

TEST_F(MapView, NavigatorsMoveTheViewOnlyAsAPair)
{
    TMapNavigate x, y;
    page().SetViewCoord(123, 456);
    view.set_XNavigator(&x);
    EXPECT_EQ(x.NavigatorTyp(), 1);
    EXPECT_EQ(x.map(), &view);
    x.minutesEdit()->setValue(30);
    EXPECT_EQ(origin().x, 123); // only one navigator
    view.Navigate();
    EXPECT_EQ(origin().x, 123);

    view.set_YNavigator(&y);
    EXPECT_EQ(y.NavigatorTyp(), 2);
    x.degreesEdit()->setValue(10);
    const MapPoint expected = page().DMSToLinear(10, 30, 0, 0, 0, 0);
    EXPECT_EQ(origin().x, expected.x);
    EXPECT_EQ(origin().y, expected.y);
    y.degreesEdit()->setValue(-45);
    EXPECT_EQ(origin().y, page().DMSToLinear(10, 30, 0, -45, 0, 0).y);
}

TEST_F(MapView, PanningUpdatesTheNavigators)
{
    TMapNavigate x, y;
    view.set_XNavigator(&x);
    view.set_YNavigator(&y);
    page().SetViewCoord(0, 0);
    const MapPoint target = page().DMSToLinear(2, 0, 0, 1, 0, 0);
    page().SetViewCoord(target.x + 50, target.y + 50);
    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(&view, QPoint(150, 150));
    QTest::mouseRelease(&view, Qt::RightButton, {}, QPoint(150, 150));
    const DMS lon = page().LinearToLonDMS(origin().x, origin().y);
    const DMS lat = page().LinearToLatDMS(origin().y);
    int d, m, s;
    x.GetCoord(&d, &m, &s);
    EXPECT_EQ(d, lon.degrees * lon.sign);
    EXPECT_EQ(m, lon.minutes);
    EXPECT_EQ(s, lon.seconds);
    y.GetCoord(&d, &m, &s);
    EXPECT_EQ(d, lat.degrees * lat.sign);
    EXPECT_EQ(m, lat.minutes);
}

TEST_F(MapView, NavigatorAndMapLetGoOfEachOther)
{
    auto *x = new TMapNavigate;
    view.set_XNavigator(x);
    delete x;
    EXPECT_EQ(view.XNavigator(), nullptr);

    TMapNavigate y;
    {
        TKivStrada other;
        other.set_YNavigator(&y);
        EXPECT_EQ(y.map(), &other);
    }
    EXPECT_EQ(y.map(), nullptr);
    y.minutesEdit()->setValue(5); // no map to move
}

TEST_F(MapView, LayersEditorFollowsTheDocumentAndReportsChanges)
{
    MapLayersPanel *own = view.layersEditor();
    EXPECT_EQ(own->get_MapPage(), &page());
    std::vector<int> tabs;
    view.layersChangeHook = [&](TKivStrada *, int tab) { tabs.push_back(tab); };
    own->OnMapLayersVisibleChange();
    own->OnPageChange();
    EXPECT_EQ(tabs, (std::vector<int>{0, 0}));

    struct Inspector : PageKeepingLayersPanel {
        int activeTab() const override { return 1; }
    } inspector;
    view.SetLayerInspector(&inspector);
    EXPECT_EQ(view.layersEditor(), &inspector);
    EXPECT_EQ(inspector.get_MapPage(), &page());
    inspector.OnCommLayersVisibleChange();
    EXPECT_EQ(tabs.back(), 1);
    view.set_FileName("");
    EXPECT_EQ(inspector.get_MapPage(), view.currentPage());
    view.SetLayerInspector(nullptr);
    EXPECT_EQ(view.layersEditor(), own);
    EXPECT_EQ(own->get_MapPage(), view.currentPage());
}

// Without an inspector the control's own layers window is the one in use: shown on demand,
// read-only, and its comm tab lets the editor work on comm layers.
TEST_F(MapView, TheOwnLayersWindowShowsThePageAndItsTab)
{
    TMapLayersEditor *own = view.ownLayersEditor();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(view.layersEditor(), own);
    EXPECT_FALSE(view.get_LayersEdit());
    EXPECT_TRUE(own->get_ReadOnly()) << "no editing menus";
    page().AddLayer();
    page().commLevels()->Add();
    view.set_LayersEdit(true);
    EXPECT_TRUE(view.get_LayersEdit());
    EXPECT_TRUE(own->window()->isVisible());
    EXPECT_EQ(own->get_MapPage(), &page());
    EXPECT_EQ(own->layersList()->count(), page().get_LayerCount());
    std::vector<int> tabs;
    view.layersChangeHook = [&](TKivStrada *, int tab) { tabs.push_back(tab); };
    own->pageControl()->setCurrentIndex(1);
    EXPECT_EQ(view.layersEditor()->activeTab(), 1);
    EXPECT_EQ(tabs, (std::vector<int>{1}));
    EXPECT_EQ(own->levelsList()->count(), 1);
    view.set_LayersEdit(false);
    EXPECT_FALSE(own->window()->isVisible());
}

// An inspector's editor that outlives the control, or that the control lets go of, keeps no
// callback into it.
TEST_F(MapView, ALayersEditorLetGoOfKeepsNoCallbackIntoTheControl)
{
    struct Inspector : PageKeepingLayersPanel {
        bool listened() const { return OnMapLayersVisibleChange || OnCommLayersVisibleChange || OnPageChange; }
    } first, second;
    {
        TKivStrada control;
        control.SetLayerInspector(&first);
        EXPECT_TRUE(first.listened());
        control.SetLayerInspector(&second);
        EXPECT_FALSE(first.listened());
        EXPECT_TRUE(second.listened());
        control.SetLayerInspector(&second); // again: still listened to
        EXPECT_TRUE(second.listened());
    }
    EXPECT_FALSE(second.listened());
}

} // namespace
