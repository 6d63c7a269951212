// The coordinate navigator panel: showing the view origin, "-0", types and change events.
#include "MapCtlTestSupport.h"

#include "mapctl/NavigatorSpinEdit.h"
#include "mapctl/TKivStrada.h"
#include "mapctl/TMapNavigate.h"

#include <QLabel>
#include <QTest>

namespace {

// The view holds pointers to both panels, so a panel edit can move the current page's origin. The
// tests read that origin back through page().
struct Navigator : ::testing::Test {
    TKivStrada view;
    TMapNavigate x, y;
    Navigator()
    {
        view.set_XNavigator(&x);
        view.set_YNavigator(&y);
    }
    TMapPage &page() { return *view.currentPage(); }
};

TEST_F(Navigator, WestWithinOneDegreeShowsMinusZero)
{
    // The minus sits on the minutes because an int degree of 0 cannot carry a sign.
    const MapPoint p = page().DMSToLinear(0, -30, 0, 0, 0, 0); // 0°30' west
    page().SetViewCoord(p.x, 0);
    const DMS lon = page().LinearToLonDMS(p.x, 0);
    ASSERT_EQ(lon.sign, -1);
    ASSERT_EQ(lon.degrees, 0);
    x.ShowCoord();
    // The text is checked, since the field's integer value would read 0 for both "0" and "-0".
    EXPECT_EQ(x.degreesEdit()->text(), "-0");
    EXPECT_EQ(x.minutesEdit()->value(), lon.minutes);
    EXPECT_EQ(x.secondsEdit()->value(), lon.seconds);
    EXPECT_EQ(page().GetViewCoord().x, p.x); // showing never moves the map
    int d, m, s;
    x.GetCoord(&d, &m, &s);
    // GetCoord hands out a plain 0, so the side of zero must be read from the degrees field
    // itself.
    EXPECT_EQ(d, 0);

    // Editing the minutes keeps the view west of zero.
    x.minutesEdit()->setValue(15);
    EXPECT_LT(page().GetViewCoord().x, 0);
    // West of zero, minutes and seconds both count as negative. The seconds are those shown before
    // the edit, not an assumed 0.
    EXPECT_EQ(page().GetViewCoord().x, page().DMSToLinear(0, -15, -lon.seconds, 0, 0, 0).x);
    EXPECT_EQ(x.degreesEdit()->text(), "-0");
}

TEST_F(Navigator, TypedMinusZeroCountsAsWest)
{
    // This fills in 30 minutes without moving the map, so the move checked below comes from the
    // typing alone.
    x.SetCoord(0, 30, 0);
    x.degreesEdit()->clear();
    QTest::keyClicks(x.degreesEdit(), "-0");
    EXPECT_TRUE(x.degreesEdit()->isNegative());
    EXPECT_EQ(page().GetViewCoord().x, page().DMSToLinear(0, -30, 0, 0, 0, 0).x);
    // An int 0 has no sign, so it also clears the negative state left by the typed "-0".
    x.SetCoord(0, 30, 0); // a plain 0 again
    EXPECT_EQ(x.degreesEdit()->text(), "0");
    EXPECT_FALSE(x.degreesEdit()->isNegative());
}

TEST_F(Navigator, SetCoordWritesWithoutMovingTheMap)
{
    page().SetViewCoord(77, 88);
    x.SetCoord(-12, 34, 56);
    int d, m, s;
    x.GetCoord(&d, &m, &s);
    EXPECT_EQ(d, -12);
    EXPECT_EQ(m, 34);
    EXPECT_EQ(s, 56);
    EXPECT_EQ(page().GetViewCoord().x, 77);
    EXPECT_EQ(page().GetViewCoord().y, 88);
}

TEST(NavigatorPanel, TypesSetTitleAndRange)
{
    TMapNavigate panel;
    EXPECT_EQ(panel.NavigatorTyp(), 1);
    EXPECT_EQ(panel.titleLabel()->text(), " X=");
    EXPECT_EQ(panel.degreesEdit()->minimum(), -179);
    EXPECT_EQ(panel.minutesEdit()->maximum(), 59);
    panel.set_Typ(2);
    EXPECT_EQ(panel.titleLabel()->text(), " Y=");
    EXPECT_EQ(panel.degreesEdit()->maximum(), 89);
    // Type 3 is not taken: type, title and the ±89 degree range stay those of type 2.
    panel.set_Typ(3);
    EXPECT_EQ(panel.NavigatorTyp(), 2);
    EXPECT_EQ(panel.titleLabel()->text(), " Y=");
    EXPECT_EQ(panel.degreesEdit()->minimum(), -89);
    EXPECT_EQ(panel.secondsEdit()->geometry().left(), 140);
    EXPECT_EQ(panel.secondsEdit()->width(), 50);
}

TEST(NavigatorPanel, WithoutAMapAChangeFiresTheEvent)
{
    TMapNavigate panel;
    int changes = 0;
    panel.OnNavigateChange = [&](TMapNavigate *sender) {
        EXPECT_EQ(sender, &panel);
        ++changes;
    };
    panel.secondsEdit()->setValue(7);
    EXPECT_EQ(changes, 1);
    // Values written by code stay silent, and ShowCoord without a map raises nothing, so the count
    // remains 1.
    panel.SetCoord(1, 2, 3);
    panel.ShowCoord();
    EXPECT_EQ(changes, 1);
}

} // namespace
