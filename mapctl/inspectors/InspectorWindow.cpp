#include "mapctl/inspectors/InspectorWindow.h"

#include "platform/vcl/VclAlign.h"

#include <QContextMenuEvent>

namespace {

constexpr Qt::WindowFlags kFloatingFlags = Qt::Tool | Qt::WindowStaysOnTopHint
    | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowCloseButtonHint;

} // namespace

InspectorWindow::InspectorWindow(const QString &caption, QWidget *host)
{
    setWindowTitle(caption);
    setWindowFlags(kFloatingFlags);
    setBounds(10, 50, 200, 300);
    if (host) setHost(host);
}

void InspectorWindow::setHost(QWidget *host)
{
    const bool wasVisible = isVisible();
    if (host) {
        setParent(host, Qt::Widget);
        vcl::SetAlign(this, vcl::alClient);
        vcl::Realign(host, this);
    } else {
        vcl::SetAlign(this, vcl::alNone);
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
