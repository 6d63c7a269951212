#include "ide/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace placement {

namespace {
QMargins lastSeenFrame;

// A rectangle moved (not resized) so that as much as possible lies inside `screen`.
QRect movedInside(QRect r, const QRect &screen)
{
    r.moveLeft(std::max(screen.left(), std::min(r.left(), screen.right() + 1 - r.width())));
    r.moveTop(std::max(screen.top(), std::min(r.top(), screen.bottom() + 1 - r.height())));
    return r;
}
} // namespace

QMargins FrameMargins(const QWidget &window)
{
    if (const QWindow *handle = window.windowHandle(); handle && window.isVisible()) {
        const QMargins own = handle->frameMargins();
        if (!own.isNull()) {
            lastSeenFrame = own;
            return own;
        }
    }
    return lastSeenFrame;
}

int FrameHeight(const QWidget &window)
{
    const QMargins frame = FrameMargins(window);
    return window.height() + frame.top() + frame.bottom();
}

void SetFrameGeometry(QWidget &window, const QRect &outer, const QRect &screen)
{
    window.setGeometry((outer & screen).marginsRemoved(FrameMargins(window)));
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
    return window.minimumSize().grownBy(FrameMargins(window));
}

QRect CentredOn(const QRect &owner, const QSize &size, const QRect &screen)
{
    QRect r(QPoint(), size);
    // An owner lower than the dialog, such as the main window's strip, gives only the
    // horizontal centre; the dialog sits in the middle of the screen's height.
    r.moveCenter(QPoint(owner.center().x(), owner.height() < size.height() ? screen.center().y() : owner.center().y()));
    return movedInside(r, screen);
}

bool DialogCentring::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow()) {
            const QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : QApplication::activeWindow();
            if (owner == dialog) owner = nullptr;
            const QRect screen = AvailableScreen(owner ? owner : dialog);
            const QRect around = owner && owner->isVisible() ? owner->frameGeometry() : screen;
            dialog->move(CentredOn(around, dialog->frameGeometry().size(), screen).topLeft());
        }
    }
    return QObject::eventFilter(watched, event);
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
