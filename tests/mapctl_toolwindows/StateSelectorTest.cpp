// The state selector offscreen: grid sizes, the current cell, placement at the screen's
// edges, cell pictures, applying a state and the comms it must let go of.
#include "ToolWindowTestSupport.h"

#include "mapctl/toolwindows/TMapStateSelector.h"
#include "platform/gdi/ImageDc.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

struct StateSelector : DocFixture {
    TMapStateSelector selector;
    int changes = 0;
    int smallMark = addCommMark(10, 5, 0x0000FF);
    int largeMark = addCommMark(100, 50, 0x00FF00);

    StateSelector()
    {
        selector.OnChange = [this] { ++changes; };
    }
    TMapComm *deviceWithStates(int count)
    {
        TMapComm *c = addDevice(smallMark);
        addStates(*c, count, {smallMark, largeMark});
        return c;
    }
    void clickCell(int col, int row)
    {
        const gdi::Rect r = selector.grid()->cellRect(col, row);
        QTest::mouseClick(selector.grid(), Qt::LeftButton, {}, QPoint(r.left + 10, r.top + 10));
    }
};

TEST_F(StateSelector, GridHoldsSevenStatesARowWithOneRowMoreThanFull)
{
    struct Case {
        int states, cols, rows;
    } cases[] = {{1, 1, 1}, {3, 3, 1}, {6, 6, 1}, {7, 7, 2}, {9, 7, 2}, {14, 7, 3}};
    for (const Case &c : cases) {
        TMapComm *comm = deviceWithStates(c.states);
        selector.Show(comm, 10, 10);
        ASSERT_TRUE(selector.window()->isVisible()) << c.states;
        EXPECT_EQ(selector.grid()->colCount(), c.cols) << c.states;
        EXPECT_EQ(selector.grid()->rowCount(), c.rows) << c.states;
        const QSize grid(c.cols * 32 + 5, c.rows * 32 + 5);
        EXPECT_EQ(selector.grid()->size(), grid) << c.states;
        EXPECT_EQ(selector.window()->size(), grid + QSize(12, 12)) << c.states;
    }
}

TEST_F(StateSelector, ACommWithoutStatesShowsNothing)
{
    TMapComm *comm = addDevice(smallMark);
    selector.Show(comm, 10, 10);
    EXPECT_FALSE(selector.window()->isVisible());
    EXPECT_EQ(selector.comm(), nullptr);
    // Showing it for such a comm closes a selector that was open for another.
    selector.Show(deviceWithStates(2), 10, 10);
    ASSERT_TRUE(selector.window()->isVisible());
    selector.Show(comm, 10, 10);
    EXPECT_FALSE(selector.window()->isVisible());
}

TEST_F(StateSelector, TheCurrentStateIsTheCurrentCell)
{
    TMapComm *comm = deviceWithStates(9);
    setRolesOf(*comm, 8);
    selector.Show(comm, 10, 10);
    EXPECT_EQ(selector.grid()->col(), 1);
    EXPECT_EQ(selector.grid()->row(), 1);
    // Roles that match no state leave no cell current.
    comm->get_Node(1)->setFlags(nfSource | nfBound | nfConducting);
    selector.Show(comm, 10, 10);
    EXPECT_EQ(selector.grid()->col(), -1);
    EXPECT_EQ(selector.grid()->row(), -1);
}

TEST_F(StateSelector, OpensLeftOfOrAboveThePointNearTheScreenEdges)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TMapComm *comm = deviceWithStates(3);
    const QSize window(3 * 32 + 5 + 12, 32 + 5 + 12);
    struct Case {
        QPoint at, expected;
    } cases[] = {
        {{10, 10}, {10, 10}},
        {{screen.width() - 20, 10}, {screen.width() - 20 - window.width(), 10}},
        {{10, screen.height() - 20}, {10, screen.height() - 20 - window.height()}},
        {{screen.width() - 5, screen.height() - 5},
         {screen.width() - 5 - window.width(), screen.height() - 5 - window.height()}},
        // The grid (not the whole window) must fit to the right of the point.
        {{screen.width() - 101, 10}, {screen.width() - 101, 10}},
        {{screen.width() - 100, 10}, {screen.width() - 100 - window.width(), 10}},
    };
    for (const Case &c : cases) {
        selector.Open(comm, c.at);
        EXPECT_EQ(selector.window()->pos(), c.expected) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(StateSelector, ClickingAStateAppliesItRecomputesTheNetworkAndRepaintsOnce)
{
    TMapComm *comm = deviceWithStates(9);
    setRolesOf(*comm, 0);
    selector.OnChange = [&] {
        ++changes;
        EXPECT_FALSE(selector.window()->isVisible()) << "closed before the repaint";
        EXPECT_EQ(comm->states()->get_CurrentState(), 1);
        EXPECT_TRUE(comm->get_Node(0)->has(nfActive)) << "the network was recomputed first";
    };
    selector.Show(comm, 10, 10);
    clickCell(1, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(comm->get_MarkIndex(), largeMark);
    EXPECT_EQ(selector.comm(), nullptr);
}

TEST_F(StateSelector, ABlankCellDoesNothingAndTheSelectorStaysOpen)
{
    TMapComm *comm = deviceWithStates(9);
    setRolesOf(*comm, 4);
    selector.Show(comm, 10, 10);
    clickCell(5, 1); // state 12 of 9
    EXPECT_TRUE(selector.window()->isVisible());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(comm->states()->get_CurrentState(), 4);
    clickCell(1, 1); // state 8
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(comm->states()->get_CurrentState(), 8);
}

TEST_F(StateSelector, LosingTheFocusClosesAndForgetsTheComm)
{
    TMapComm *comm = deviceWithStates(3);
    selector.Show(comm, 10, 10);
    selector.window()->hide(); // a popup hides when the user clicks elsewhere
    EXPECT_EQ(selector.comm(), nullptr);
    selector.Show(comm, 10, 10);
    selector.Close();
    EXPECT_FALSE(selector.window()->isVisible());
    EXPECT_EQ(selector.comm(), nullptr);
    EXPECT_EQ(changes, 0);
}

TEST_F(StateSelector, ACommDeletedWhileOpenIsNotChanged)
{
    TMapComm *comm = deviceWithStates(3);
    setRolesOf(*comm, 0);
    selector.Show(comm, 10, 10);
    commLayer(0).Delete(0);
    clickCell(2, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(selector.window()->isVisible());
    EXPECT_EQ(selector.comm(), nullptr);
}

TEST(FitInCell, SmallPicturesAreCentredLargerOnesShrunkKeepingTheirProportions)
{
    const gdi::Rect cell{32, 64, 64, 96};
    struct Case {
        gdi::Size picture;
        gdi::Rect expected;
    } cases[] = {
        {{12, 7}, {32 + 4 + 6, 64 + 4 + 8, 32 + 4 + 6 + 12, 64 + 4 + 8 + 7}},
        {{24, 24}, {36, 68, 60, 92}},
        {{102, 52}, {36, 68 + 6, 60, 68 + 6 + 12}}, // wide: 24 x 24*52/102 = 12
        {{30, 60}, {36 + 6, 68, 36 + 6 + 12, 92}},  // tall: 24*30/60 = 12 x 24
        {{50, 50}, {36, 68, 60, 92}},               // square and too large: the tall rule
    };
    for (const Case &c : cases) {
        const gdi::Rect r = FitInCell(cell, c.picture);
        EXPECT_EQ(r, c.expected) << c.picture.cx << "x" << c.picture.cy;
    }
}

TEST_F(StateSelector, CellsShowTheStateMarkOnTheirBackground)
{
    TMapComm *comm = deviceWithStates(2); // state 0 small (10x5 red), state 1 large (100x50 green)
    comm->states()->ApplyState(0);
    ASSERT_LE(comm->width(), 24);
    selector.Show(comm, 10, 10);
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::black);
    gdi::ImageDc dc(image);
    selector.DrawCell(dc, 0, 0, {0, 0, 32, 32}, true);
    selector.DrawCell(dc, 1, 0, {32, 0, 64, 32}, false);
    // The comm is 10 x 5 here: the picture is 12 x 7, copied at its size in the middle.
    EXPECT_EQ(pixelAt(image, 1, 1), 0xCFFFCFu);
    EXPECT_EQ(pixelAt(image, 16, 16), 0x0000FFu);
    EXPECT_EQ(pixelAt(image, 16, 10), 0xCFFFCFu);
    EXPECT_EQ(pixelAt(image, 33, 1), 0xFFFFFFu);
    // A blank cell keeps whatever was there.
    QImage blank(32, 32, QImage::Format_RGB32);
    blank.fill(Qt::black);
    gdi::ImageDc blankDc(blank);
    selector.DrawCell(blankDc, 3, 0, {0, 0, 32, 32}, false);
    EXPECT_EQ(pixelAt(blank, 16, 16), 0u);
}

TEST_F(StateSelector, ALargeCommShrinksItsPictureIntoTheCell)
{
    TMapComm *comm = deviceWithStates(2);
    setRolesOf(*comm, 1);
    comm->states()->ApplyState(1); // the comm takes the large mark's size
    ASSERT_GT(comm->width(), 24);
    selector.Show(comm, 10, 10);
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::black);
    gdi::ImageDc dc(image);
    selector.DrawCell(dc, 1, 0, {0, 0, 32, 32}, false);
    EXPECT_EQ(pixelAt(image, 16, 16), 0x00FF00u);
    EXPECT_EQ(pixelAt(image, 16, 5), 0xFFFFFFu) << "above the shrunk picture";
}

} // namespace
