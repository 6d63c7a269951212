// Where the editor window goes on a screen whose panels leave an available area.
#include "ide/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace placement;

TEST(WindowPlacement, InitialBoundsBelowTheMainWindowLeavingRoomForTheObjectsWindow)
{
    const QRect screen(0, 0, 1280, 770); // a 30-pixel panel at the bottom
    EXPECT_EQ(EditorInitialBounds(screen, 60, 250), QRect(200, 60, 830, 710));
    // A panel at the top moves everything down with it.
    EXPECT_EQ(EditorInitialBounds(QRect(0, 24, 1280, 776), 60, 0), QRect(200, 84, 1080, 716));
}

TEST(WindowPlacement, MaximizedAndFittedBounds)
{
    const QRect screen(0, 0, 1000, 800);
    EXPECT_EQ(EditorMaximizedBounds(screen, QRect(0, 0, 1000, 50)), QRect(0, 50, 1000, 750));
    EXPECT_EQ(EditorFittedBounds(screen, 50, std::nullopt, std::nullopt), QRect(0, 50, 1000, 750));
    // An inspector at the left edge takes its width, an objects window at the right edge its.
    EXPECT_EQ(EditorFittedBounds(screen, 50, QRect(5, 50, 200, 700), QRect(795, 50, 200, 700)),
              QRect(205, 50, 590, 750));
    // Windows away from the edges take nothing.
    EXPECT_EQ(EditorFittedBounds(screen, 50, QRect(10, 50, 200, 700), QRect(700, 50, 200, 700)),
              QRect(0, 50, 1000, 750));
}

TEST(WindowPlacement, ToolWindowsStayInsideTheScreen)
{
    const QRect screen(0, 24, 1366, 720);
    EXPECT_EQ(InspectorBounds(screen, 60), QRect(0, 84, 200, 660));
    EXPECT_EQ(ObjectsBounds(screen, 60, QSize(150, 300)), QRect(1216, 84, 150, 660));
    EXPECT_EQ(ObjectsBounds(QRect(0, 0, 800, 320), 60, QSize(150, 300)).height(), 300);
    // A frame around the minimum width moves the window in from the edge.
    EXPECT_EQ(ObjectsBounds(screen, 60, QSize(152, 302)), QRect(1214, 84, 152, 660));
}
