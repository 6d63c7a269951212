#include "ide/WindowPlacement.h"

#include "platform/vcl/FormPosition.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace placement {

int FrameHeight(const QWidget &window)
{
    const QMargins frame = vcl::FrameMargins(window);
    return window.height() + frame.top() + frame.bottom();
}

void SetFrameGeometry(QWidget &window, const QRect &outer, const QRect &screen)
{
    window.setGeometry((outer & screen).marginsRemoved(vcl::FrameMargins(window)));
}

QRect AvailableScreen(const QWidget *window)
{
    QScreen *s = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect InspectorBounds(const QRect &screen, int mainHeight)
{
    return QRect(screen.left(), screen.top() + mainHeight, 200, screen.height() - mainHeight);
}

QRect ObjectsBounds(const QRect &screen, int mainHeight, const QSize &minimum)
{
    const int width = std::max(150, minimum.width());
    return QRect(screen.right() + 1 - width, screen.top() + mainHeight, width,
                 std::max(minimum.height(), screen.height() - mainHeight));
}

QSize OuterMinimumSize(const QWidget &window)
{
    return window.minimumSize().grownBy(vcl::FrameMargins(window));
}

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
