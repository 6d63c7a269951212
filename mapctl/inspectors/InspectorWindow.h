// The window of an inspector: a floating tool window that stays on top and has no minimise
// or maximise button, or, docked, a borderless child that fills its host control. Tells
// its owner when it is shown or hidden.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// What the inspectors tell their hosts; the sender is the control or command that acted.
using NotifyEvent = std::function<void(QObject *sender)>;

inline void fire(const NotifyEvent &event, QObject *sender)
{
    if (event) event(sender);
}

class InspectorWindow : public QWidget {
    Q_OBJECT
public:
    // Floating at (10, 50), 200 x 300, with no host; docked into `host` otherwise.
    InspectorWindow(const QString &caption, QWidget *host);

    // Docks the window into `host`, or floats it again with a sizeable border for none.
    // The window keeps its contents and its visibility.
    void setHost(QWidget *host);
    QWidget *host() const { return parentWidget(); }
    // The alignment inside the host, in the class library's numbering.
    void setAlign(int align);
    // Outer bounds for a floating window, inside the host when docked.
    void setBounds(int left, int top, int width, int height);
    // The menu offered on a right click anywhere in the window that no child takes.
    void setPopupMenu(QMenu *menu) { menu_ = menu; }

signals:
    void visibilityChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPointer<QMenu> menu_;
};
