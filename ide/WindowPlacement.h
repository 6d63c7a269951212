// Where the editor window goes: below the main window, between the inspector on the left and
// the objects window on the right. The screen is its available area (without panels and
// task bars), so every rectangle here is in screen coordinates inside it.
#pragma once

#include <QRect>

#include <optional>

namespace placement {

// At creation: 200 from the left, just below the main window, leaving room for the objects
// window on the right, down to the bottom of the screen.
QRect EditorInitialBounds(const QRect &screen, int mainHeight, int objectsWidth);

// The own maximise: the full width below the main window.
QRect EditorMaximizedBounds(const QRect &screen, const QRect &mainWindow);

// The own-maximised window refitted between the tool windows that are shown: an inspector
// close to the left edge (less than 10 pixels off) takes its width from the left, an objects
// window close to the right edge takes what lies right of its left edge.
QRect EditorFittedBounds(const QRect &screen, int mainHeight, std::optional<QRect> inspector,
                         std::optional<QRect> objects);

} // namespace placement
