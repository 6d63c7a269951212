#include "runtime/RunWindow.h"

#include "mapctl/TKivStrada.h"
#include "mapctl/TMapNavigate.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

RunWindow::RunWindow(QWidget *parent) : QMainWindow(parent)
{
    auto *centre = new QWidget(this);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolBars_ = new QWidget(centre);
    toolBars_->setObjectName(QStringLiteral("ToolBars"));
    auto *row = new QHBoxLayout(toolBars_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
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
    resize(800, 600);
}

RunWindow::~RunWindow() = default;

void RunWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (onClosed) onClosed();
}
