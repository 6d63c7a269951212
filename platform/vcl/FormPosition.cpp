#include "platform/vcl/FormPosition.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vcl {

namespace {

QMargins lastSeenFrame;

QPointer<QWidget> &mainForm()
{
    static QPointer<QWidget> form;
    return form;
}

// A rectangle moved (not resized) so that as much as possible lies inside `screen`.
QRect movedInside(QRect r, const QRect &screen)
{
    r.moveLeft(std::max(screen.left(), std::min(r.left(), screen.right() + 1 - r.width())));
    r.moveTop(std::max(screen.top(), std::min(r.top(), screen.bottom() + 1 - r.height())));
    return r;
}

// The first screen row below the menu bars of `owner`; its outer top without one.
int belowMenuBars(const QWidget &owner, const QRect &outer)
{
    int bottom = outer.top();
    for (const QMenuBar *bar : owner.findChildren<QMenuBar *>())
        if (bar->isVisible() && bar->window() == &owner)
            bottom = std::max(bottom, bar->mapToGlobal(QPoint(0, bar->height())).y());
    return bottom;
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

QRect CentredOn(const QRect &owner, const QSize &size, const QRect &screen, int clearAbove)
{
    QRect r(QPoint(), size);
    r.moveCenter(owner.center());
    if (r.top() < clearAbove) r.moveCenter(QPoint(owner.center().x(), screen.center().y()));
    return movedInside(r, screen);
}

void CentreOn(QWidget &window, const QWidget *owner)
{
    if (owner == &window || (owner && !owner->isVisible())) owner = nullptr;
    const QScreen *s = (owner ? owner : &window)->screen();
    if (!s) s = QGuiApplication::primaryScreen();
    const QRect screen = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect around = owner ? owner->frameGeometry() : screen;
    const int clearAbove = owner ? belowMenuBars(*owner, around) : around.top();
    if (owner) FrameMargins(*owner);  // the frame this window will most likely get too
    // Before the window manager has framed the window, its frame is that of the others.
    const bool framed = window.frameGeometry() != window.geometry();
    const QSize outer = framed || window.windowFlags().testFlag(Qt::FramelessWindowHint)
                            ? window.frameGeometry().size()
                            : window.size().grownBy(FrameMargins(window));
    window.move(CentredOn(around, outer, screen, clearAbove).topLeft());
}

QWidget *MainForm()
{
    return mainForm().data();
}

void SetMainForm(QWidget *form)
{
    mainForm() = form;
}

QWidget *DialogOwner(const QWidget &dialog)
{
    // A window that is hidden, a popup menu that is closing or the dialog itself cannot hold
    // it; such a window's own owner can.
    auto usable = [&dialog](QWidget *w) {
        while (w && (w == &dialog || !w->isVisible() || w->windowType() == Qt::Popup))
            w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        return w;
    };
    if (QWidget *parent = usable(dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr))
        return parent;
    if (QWidget *active = usable(QApplication::activeWindow())) return active;
    return usable(MainForm());
}

bool DialogCentring::eventFilter(QObject *watched, QEvent *event)
{
    // Every dialog window, whatever its class: a dialog of a library or a form given a dialog
    // border is as much the program's as a QDialog.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && window->windowType() == Qt::Dialog) {
            QWidget *owner = DialogOwner(*window);
            // A dialog made without a parent, or with one that is no longer shown, still
            // belongs to its owner: the window manager keeps it above that window, even one
            // that stays on top.
            if (owner && window->windowHandle() && window->windowHandle()->transientParent() != owner->windowHandle())
                window->windowHandle()->setTransientParent(owner->windowHandle());
            CentreOn(*window, owner);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vcl
