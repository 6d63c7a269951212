#include "ide/WindowPlacement.h"

namespace placement {

QRect EditorInitialBounds(const QRect &screen, int mainHeight, int objectsWidth)
{
    return QRect(screen.left() + 200, screen.top() + mainHeight,
                 screen.width() - objectsWidth - 200, screen.height() - mainHeight);
}

QRect EditorMaximizedBounds(const QRect &screen, const QRect &mainWindow)
{
    return QRect(screen.left(), mainWindow.top() + mainWindow.height(), screen.width(),
                 screen.height() - mainWindow.height());
}

QRect EditorFittedBounds(const QRect &screen, int mainHeight, std::optional<QRect> inspector,
                         std::optional<QRect> objects)
{
    int left = 0;
    int width = screen.width();
    const int height = screen.height() - mainHeight;
    if (inspector && inspector->left() - screen.left() < 10) {
        left = inspector->left() - screen.left() + inspector->width();
        width -= left;
    }
    if (objects) {
        const int objectsLeft = objects->left() - screen.left();
        if (screen.width() - objectsLeft - objects->width() < 10)
            width -= screen.width() - objectsLeft;
    }
    return QRect(screen.left() + left, screen.top() + mainHeight, width, height);
}

} // namespace placement
