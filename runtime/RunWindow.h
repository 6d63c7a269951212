// The run-time's window: the map view of the running document's current page, with the
// menu bar, the popup menu and the tool-bar strip that the application's menus are applied
// to, and the coordinate navigators. Closing it ends the run.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QMenu>

#include <functional>

class TKivStrada;

class RunWindow : public QMainWindow {
public:
    explicit RunWindow(QWidget *parent = nullptr);
    ~RunWindow() override;

    TKivStrada *map() const { return map_; }
    QMenu *popupMenu() const { return popup_; }
    // The strip that owns and parents the application's tool-bar panels.
    QWidget *toolBarParent() const { return toolBars_; }
    // The strip of the two coordinate navigators under the map, hidden at first.
    QWidget *navigators() const { return navigators_; }

    // Called when the user closes the window.
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // Right of the screen's available area, frame included, once for each frame it gets.
    void placeAtRightEdge();

    TKivStrada *map_;
    QMenu *popup_;
    QWidget *toolBars_;
    QWidget *navigators_;
    bool placedOnce_ = false;
    QMargins placedFrame_;
};
