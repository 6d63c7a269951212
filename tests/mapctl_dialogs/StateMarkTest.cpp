// The map editor's marks list in use: a state mark placed in mode 7 gets the states drawn and
// chosen in the marks list, keeps them through saving and reopening, and a right click on it
// chooses its state again.
#include "DialogTestSupport.h"

#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "mapctl/TKivStradaED.h"
#include "mapctl/dialogs/TMarksList.h"
#include "mapctl/dialogs/TVMarkEdit.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

constexpr COLORREF Red = 0x0000FF, Green = 0x00FF00;

class StateMarks : public ::testing::Test {
protected:
    StateMarks()
    {
        control.resize(400, 300);
        control.show();
        page = control.currentPage();
        page->AddLayer();
        page->setCurrentLayerIndex(0);
        page->SetViewCoord(1000, 2000);
        layer = page->get_CurrentLayer();
        control.OnEditorEvent = [this](TKivStradaED *, int code) { events.push_back(code); };
    }

    // In the marks list: a new mark drawn as a filled rectangle in the vector-mark editor.
    static void drawNewMark(TMarksList &list, COLORREF fill)
    {
        Answer<TVMarkEdit> editor([fill](TVMarkEdit &e) {
            e.askColor = [fill](COLORREF, QWidget *) { return std::optional<COLORREF>(fill); };
            e.fillPanel()->onClick();
            QTest::mouseClick(e.figureTool(2), Qt::LeftButton);
            QTest::mouseClick(e.canvas(), Qt::LeftButton, {}, {2, 2});
            QTest::mouseClick(e.canvas(), Qt::LeftButton, {}, {30, 20});
            e.accept();
        });
        list.setCurrentIndex(list.marks()->get_Count());
        list.N1Click();
    }

    TKivStradaED control;
    TMapPage *page = nullptr;
    TMapObjects *layer = nullptr;
    std::vector<int> events;
};

} // namespace

TEST_F(StateMarks, PlacedInModeSevenTheyGetTheStatesChosenAndKeepThemInTheFile)
{
    control.SetMode(7);
    {
        Answer<TMarksList> answer([](TMarksList &l) {
            EXPECT_EQ(l.marks()->get_Count(), 0);
            EXPECT_EQ(l.currentIndex(), 0);
            drawNewMark(l, Red);
            drawNewMark(l, Green);
            l.setCurrentIndex(1);
            l.OkButtonClick();
        });
        QTest::mouseClick(&control, Qt::LeftButton, {}, {50, 60});
    }
    ASSERT_EQ(layer->get_Count(), 1);
    TMapObject *mark = layer->get_MapObject(0);
    EXPECT_EQ(mark->type(), TMapObject::MultiState);
    EXPECT_EQ(mark->x(), 1050);
    EXPECT_EQ(mark->y(), 2060);
    ASSERT_EQ(mark->stateMarks()->get_Count(), 2);
    EXPECT_EQ(mark->currentState(), 1);
    EXPECT_EQ(events.back(), 7);
    EXPECT_EQ(control.editor().pendingAction(), 0);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("states.vmd"));
    ASSERT_EQ(control.Document()->SaveToFile(file), TMapDocument::SaveOk);
    TMapDocument *reopened = new TMapDocument;
    ASSERT_EQ(reopened->Open(file), TMapDocument::LoadOk);
    const TMapObject &again = *reopened->pages()->get_Page(0)->get_Layer(0)->get_MapObject(0);
    EXPECT_EQ(again.type(), TMapObject::MultiState);
    EXPECT_EQ(again.currentState(), 1);
    ASSERT_EQ(again.stateMarks()->get_Count(), 2);
    const COLORREF fills[] = {Red, Green};
    for (int s = 0; s < 2; ++s) {
        const TMapMark &state = *again.stateMarks()->get_Items(s);
        ASSERT_EQ(state.get_FiguresCount(), 1);
        const TMapFigure &f = *state.GetFigure(0);
        EXPECT_EQ(f.type, ftRectangle);
        EXPECT_EQ(f.p[0], (FigurePoint{2, 2}));
        EXPECT_EQ(f.p[1], (FigurePoint{30, 20}));
        EXPECT_EQ(COLORREF(f.fillColor), fills[s]);
    }
    reopened->Release();
}

TEST_F(StateMarks, CancelledChoiceLeavesTheMarkWithoutState)
{
    control.SetMode(7);
    {
        Answer<TMarksList> answer([](TMarksList &l) { l.CancelButtonClick(); });
        QTest::mouseClick(&control, Qt::LeftButton, {}, {50, 60});
    }
    ASSERT_EQ(layer->get_Count(), 1);
    EXPECT_EQ(layer->get_MapObject(0)->currentState(), -1);
    EXPECT_EQ(control.editor().pendingAction(), 0);
}

TEST_F(StateMarks, RightClickOnTheSelectedMarkChoosesItsState)
{
    TMapObject *mark = layer->get_MapObject(layer->Add(TMapObject::MultiState));
    TMapMarks &states = *mark->stateMarks();
    for (COLORREF fill : {Red, Green})
        states.get_Items(states.Add())->AddFigure(ftRectangle, 0, 0, 30, 20, 0, 0, 0, 0, 0, std::int32_t(fill), 1);
    mark->SetPosition(1050, 2060);
    mark->set_Color(0x01000000);
    mark->setSelected(true);
    control.Paint();
    {
        Answer<TMarksList> answer([&](TMarksList &l) {
            EXPECT_EQ(l.marks(), &states);
            EXPECT_EQ(l.currentIndex(), 1);
            l.setCurrentIndex(0);
            l.OkButtonClick();
        });
        QTest::mouseClick(&control, Qt::RightButton, {}, {60, 70});
    }
    EXPECT_EQ(mark->currentState(), 0);
    // A cancelled choice keeps the state.
    {
        Answer<TMarksList> answer([](TMarksList &l) { l.CancelButtonClick(); });
        QTest::mouseClick(&control, Qt::RightButton, {}, {60, 70});
    }
    EXPECT_EQ(mark->currentState(), 0);
}
