// Where the editor window goes: below the main window, between the inspector on the left and
// the objects window on the right. The screen is its available area (without panels and
// task bars), so every rectangle here is in screen coordinates inside it.
//
// Every rectangle here is a window's outer one, frame included: the window manager's frames
// are taken off only when a window is placed (SetFrameGeometry), so that no frame covers
// another window or runs off the screen. The frames are those vcl::FrameMargins reports.
#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

namespace placement {

// The window's outer height.
int FrameHeight(const QWidget &window);
// Places `window` so that its frame fills `outer`, cut to `screen`.
void SetFrameGeometry(QWidget &window, const QRect &outer, const QRect &screen);
// The available area of the screen the window is on (without panels and task bars).
QRect AvailableScreen(const QWidget *window = nullptr);

// The object-model inspector: 200 wide at the left edge, below the main window.
QRect InspectorBounds(const QRect &screen, int mainHeight);
// The objects window: 150 wide at the right edge, below the main window, at least
// `minimum` (its outer minimum size) wide and high.
QRect ObjectsBounds(const QRect &screen, int mainHeight, const QSize &minimum);
// A window's minimum size with its frame.
QSize OuterMinimumSize(const QWidget &window);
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
