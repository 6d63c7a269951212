#include "runtime/RunWindow.h"

#include "mapctl/TKivStrada.h"
#include "mapctl/TMapNavigate.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The strip the application's tool-bar panels are made in: each panel takes its place in
// the row as it comes.
class ToolBarStrip : public QWidget {
public:
    explicit ToolBarStrip(QWidget *parent) : QWidget(parent), row_(new QHBoxLayout(this))
    {
        row_->setContentsMargins(0, 0, 0, 0);
        row_->setSpacing(0);
        row_->addStretch();
    }

protected:
    void childEvent(QChildEvent *event) override
    {
        QWidget::childEvent(event);
        if (event->type() != QEvent::ChildPolished) return;
        auto *panel = qobject_cast<QWidget *>(event->child());
        if (panel && row_->indexOf(panel) < 0) row_->insertWidget(row_->count() - 1, panel);
    }

private:
    QHBoxLayout *row_;
};

} // namespace

RunWindow::RunWindow(QWidget *parent) : QMainWindow(parent)
{
    auto *centre = new QWidget(this);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolBars_ = new ToolBarStrip(centre);
    column->addWidget(toolBars_);
    map_ = new TKivStrada(centre);
    column->addWidget(map_, 1);
    navigators_ = new QWidget(centre);
    auto *coordinates = new QHBoxLayout(navigators_);
    coordinates->setContentsMargins(0, 0, 0, 0);
    for (int typ : {1, 2}) {
        auto *navigator = new TMapNavigate(navigators_);
        navigator->set_Typ(typ);
        coordinates->addWidget(navigator);
        if (typ == 1) map_->set_XNavigator(navigator);
        else map_->set_YNavigator(navigator);
    }
    coordinates->addStretch();
    navigators_->hide();
    column->addWidget(navigators_);
    setCentralWidget(centre);
    popup_ = new QMenu(this);
    resize(600, 450);
    placeAtRightEdge();
}

void RunWindow::placeAtRightEdge()
{
    // At the screen's right edge, so that the environment's error box stays in sight; the
    // frame is known only once the window is framed, and counts.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (placedOnce_ && frame == placedFrame_) return;
    placedOnce_ = true;
    placedFrame_ = frame;
    const QScreen *shown = windowHandle() ? screen() : QGuiApplication::primaryScreen();
    if (!shown) return;
    const QRect area = shown->availableGeometry();
    const QSize outer = size().grownBy(frame);
    move(area.right() + 1 - outer.width(), area.top() + std::max(0, (area.height() - outer.height()) / 2));
}

void RunWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    placeAtRightEdge();
}

void RunWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    placeAtRightEdge();
}

RunWindow::~RunWindow() = default;

void RunWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (onClosed) onClosed();
}
