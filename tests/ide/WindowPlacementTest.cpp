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
