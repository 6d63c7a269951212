#include "platform/gdi/RecordingDc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace gdi;
using ::testing::ElementsAre;

TEST(RecordingDc, LogsCallsWithTheStateTheyRanIn)
{
    RecordingDc dc;
    dc.SelectFont({"Times New Roman", 24, 700, 450});
    dc.SetBkMode(BkMode::Transparent);
    dc.SetWorldTransform({0.5f, 1, -1, 0.5f, 10, 20});
    dc.TextOut(3, 4, "\xC0");
    dc.ResetWorldTransform();
    EXPECT_THAT(dc.texts(), ElementsAre("SelectFont(\"Times New Roman\",24,700,450,)",
                                        "SetBkMode(Transparent)",
                                        "SetWorldTransform(0.5,1,-1,0.5,10,20)",
                                        "TextOut(3,4,\"\xC0\")",
                                        "SetWorldTransform(1,0,0,1,0,0)"));
    const DcCall &text = dc.calls()[3];
    EXPECT_EQ(text.state.font.escapement, 450);
    EXPECT_EQ(text.state.transform.eDx, 10);
    EXPECT_EQ(text.state.bkMode, BkMode::Transparent);
}

TEST(RecordingDc, SaveAndRestoreBringBackClipTransformAndObjects)
{
    RecordingDc dc;
    dc.SelectPen({PenStyle::Dot, 1, 0x123456});
    const int level = dc.SaveDC();
    dc.SelectPen({PenStyle::Solid, 3, 0});
    dc.SetWorldTransform({1, 0, 0, 1, 5, 5});
    const Point poly[] = {{0, 0}, {4, 0}, {0, 4}};
    dc.SelectClipPolygon(poly);
    EXPECT_EQ(dc.state().clip.size(), 1u);
    EXPECT_TRUE(dc.RestoreDC(level));
    EXPECT_EQ(dc.state().pen, (Pen{PenStyle::Dot, 1, 0x123456}));
    EXPECT_TRUE(dc.state().transform.isIdentity());
    EXPECT_TRUE(dc.state().clip.empty());
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_FALSE(dc.RestoreDC(0));
}

TEST(RecordingDc, SettersReturnThePreviousValue)
{
    RecordingDc dc;
    EXPECT_EQ(dc.SetBkMode(BkMode::Transparent), BkMode::Opaque);
    EXPECT_EQ(dc.SetBkColor(1), 0xFFFFFFu);
    EXPECT_EQ(dc.SetTextColor(2), 0u);
    EXPECT_EQ(dc.MoveTo(4, 5), (Point{0, 0}));
    EXPECT_EQ(dc.MoveTo(0, 0), (Point{4, 5}));
    EXPECT_EQ(dc.SelectFont({"Arial", -12, 400}).face, "System");
}

TEST(RecordingDc, MeasuresTextByAFixedRule)
{
    RecordingDc dc;
    dc.SelectFont({"Arial", 20});
    EXPECT_EQ(dc.GetTextExtent("abc"), (Size{30, 20}));
    dc.SetTextCharacterExtra(1);
    EXPECT_EQ(dc.GetTextExtent("abc"), (Size{33, 20}));
    dc.SelectFont({"Arial", -2147483647 - 1});
    EXPECT_EQ(dc.GetTextMetrics().height, 100000);
}
