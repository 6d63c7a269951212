// The map tool windows (node editor, find dialog, state selector) and what they share: the
// window their owners build them on, placement on the screen, round rectangles drawn and
// clipped the way the map's device context needs them, and the colour question.
#pragma once

#include "platform/gdi/Color.h"
#include "platform/gdi/Geometry.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QImage;

namespace gdi {
class Dc;
}

namespace toolwindows {

// A window whose owner handles its paint, mouse events and loss of activation. Painting goes
// through a device context over an image of the client size, then onto the screen.
class ToolForm : public QWidget {
public:
    ToolForm(Qt::WindowFlags flags, QWidget *parent = nullptr);

    std::function<void(gdi::Dc &dc)> onPaint;
    std::function<void(Qt::MouseButton button, int x, int y)> onMouseDown;
    // Moves with the buttons held (every move while mouse tracking is on), and releases.
    std::function<void(Qt::MouseButtons buttons, int x, int y)> onMouseMove;
    std::function<void(Qt::MouseButton button, int x, int y)> onMouseUp;
    // Another window became active (the window itself stays shown; the owner decides).
    std::function<void()> onDeactivate;
    std::function<void()> onHide;

    // What onPaint draws for the current client size.
    QImage render();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

// The window a tool builds and owns. An owner given to it as the window's parent deletes it
// with its other children, and may do so first: the tool then finds no window (null), shows
// nothing and deletes nothing twice.
template <class Window>
class OwnedWindow {
public:
    explicit OwnedWindow(Window *window) : window_(window) {}
    ~OwnedWindow() { delete window_.data(); }
    OwnedWindow(const OwnedWindow &) = delete;
    OwnedWindow &operator=(const OwnedWindow &) = delete;

    Window *get() const { return window_.data(); }
    Window *operator->() const { return window_.data(); }
    explicit operator bool() const { return !window_.isNull(); }

private:
    QPointer<Window> window_;
};

// The geometry of the screen the point lies on (the primary screen when none).
QRect ScreenAt(QPoint point);

// A window of `size` opened at the screen point `at`: it goes to the left of (above) the
// point where it would otherwise leave the screen. `reach` is the extent that must fit to
// the right of (below) the point; the window's own size when not given.
QPoint KeepOnScreen(QPoint at, QSize size, const QRect &screen, std::optional<QSize> reach = {});

// The outline of a round rectangle as the class library draws it: left..right, top..bottom
// with corners of `corner` pixels' diameter.
std::vector<gdi::Point> RoundRectOutline(int left, int top, int right, int bottom, int corner);
// Draws it with the current pen and brush.
void RoundRect(gdi::Dc &dc, int left, int top, int right, int bottom, int corner);
// Restricts drawing to it (the clip in device pixels).
void ClipToRoundRect(gdi::Dc &dc, int left, int top, int right, int bottom, int corner);

// Asks for a colour starting from `initial`; none when the question is cancelled. Windows
// take one of these so that tests answer without a dialog.
using ColorQuestion = std::function<std::optional<COLORREF>(COLORREF initial, QWidget *parent)>;
// The standard colour dialog.
std::optional<COLORREF> AskColorWithDialog(COLORREF initial, QWidget *parent);

} // namespace toolwindows
