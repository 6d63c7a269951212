#include "mapctl/inspectors/InspectorWindow.h"

#include "platform/vcl/BorderStyle.h"
#include "platform/vcl/VclAlign.h"

#include <QContextMenuEvent>

namespace {

constexpr Qt::WindowFlags kFloatingFlags = vcl::ToolWindowBorder | Qt::WindowStaysOnTopHint;

} // namespace

InspectorWindow::InspectorWindow(const QString &caption, QWidget *host)
{
    setWindowTitle(caption);
    setHost(nullptr); // floating until a host takes it
    setBounds(10, 50, 200, 300);
    if (host) setHost(host);
}

void InspectorWindow::setHost(QWidget *host)
{
    const bool wasVisible = isVisible();
    if (host) {
        setMinimumWidth(0);
        setParent(host, Qt::Widget);
        vcl::SetAlign(this, vcl::alClient);
        vcl::Realign(host, this);
    } else {
        vcl::SetAlign(this, vcl::alNone);
        // A floating window is at least as wide as its title bar needs to show the caption.
        setMinimumWidth(vcl::TitleBarWidth(windowTitle()));
        setParent(nullptr, kFloatingFlags);
    }
    if (wasVisible) show();
}

void InspectorWindow::setAlign(int align)
{
    vcl::SetAlign(this, align);
    if (parentWidget()) vcl::Realign(parentWidget(), this);
}

void InspectorWindow::setBounds(int left, int top, int width, int height)
{
    if (isWindow()) {
        move(left, top);
        // The frame belongs to the window manager; the size asked for is the outer one.
        const QSize frame = frameGeometry().size() - geometry().size();
        resize(qMax(1, width - frame.width()), qMax(1, height - frame.height()));
    } else {
        setGeometry(left, top, width, height);
        if (parentWidget()) vcl::Realign(parentWidget(), this);
    }
}

void InspectorWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A docked window takes its place in the host only once it is shown.
    if (!isWindow() && parentWidget()) vcl::Realign(parentWidget(), this);
    emit visibilityChanged();
}

void InspectorWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit visibilityChanged();
}

void InspectorWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (menu_) menu_->exec(event->globalPos());
}
