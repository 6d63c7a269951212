#include "mapctl/toolwindows/TMapStateSelector.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "platform/vcl/VclColor.h"

#include <algorithm>

// ---- TMapStateSelector ------------------------------------------------------------------------

TMapStateSelector::TMapStateSelector(QWidget *owner)
    : window_(new toolwindows::ToolForm(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, owner))
{
    window_->onPaint = [](gdi::Dc &dc) {
        dc.FillRect({0, 0, dc.size().cx, dc.size().cy}, gdi::Brush::solid(vcl::ColorToRGB(vcl::clBtnFace)));
    };
    // A popup closes when the user clicks elsewhere: that is its loss of the focus.
    window_->onHide = [this] { FormDeactivate(); };
    grid_ = new CellGrid(window_.get(), CellSize);
    grid_->move(PanelMargin, PanelMargin);
    grid_->onDrawCell = [this](gdi::Dc &dc, int c, int r, const gdi::Rect &cell, bool selected) {
        DrawCell(dc, c, r, cell, selected);
    };
    grid_->onClick = [this] { CellClick(); };
}

TMapStateSelector::~TMapStateSelector()
{
    if (window_) window_->onHide = nullptr;
}

QWidget *TMapStateSelector::window() const
{
    return window_.get();
}

void TMapStateSelector::Show(TMapComm *comm, int x, int y)
{
    if (!window_) return;
    if (window_->isVisible()) window_->hide();
    comm_ = ComPtr<TMapComm>(comm);
    const int n = comm ? comm->states()->get_Count() : 0;
    if (n == 0) {
        comm_.reset();
        return;
    }
    const int rows = n / PerRow + 1, cols = std::min(n, PerRow);
    const QSize gridSize(cols * CellSize + 5, rows * CellSize + 5);
    grid_->setCells(cols, rows);
    grid_->resize(gridSize);
    window_->resize(gridSize + QSize(2 * PanelMargin, 2 * PanelMargin));
    // A comm whose nodes match none of its states has no current cell.
    const int s = comm->states()->get_CurrentState();
    if (s >= 0)
        grid_->setCurrent(s % PerRow, s / PerRow);
    else
        grid_->setCurrent(-1, -1);
    window_->show();
    const QPoint at(x, y);
    window_->move(toolwindows::KeepOnScreen(at, window_->frameGeometry().size(), toolwindows::ScreenAt(at), gridSize));
    window_->update();
}

void TMapStateSelector::DrawCell(gdi::Dc &dc, int col, int row, const gdi::Rect &cell, bool selected)
{
    if (!comm_) return;
    const int index = col + row * PerRow;
    if (index >= comm_->states()->get_Count()) return;
    const TMapCommLevels *levels = comm_->levels();
    const TMapMarks *marks = levels ? levels->get_CommMarks() : nullptr;
    const TMapMark *mark = marks ? marks->get_Items(comm_->states()->GetMarkIndex(index)) : nullptr;
    DrawMarkInCell(dc, cell, mark, PictureSizeOf(comm_->width(), comm_->height()), selected);
}

void TMapStateSelector::CellClick()
{
    if (!comm_ || !grid_) return;
    const int index = grid_->row() * PerRow + grid_->col();
    if (grid_->col() < 0 || index >= comm_->states()->get_Count()) return;
    const ComPtr<TMapComm> comm = comm_;
    // A comm deleted while the popup was open belongs to no network: it is not changed.
    if (TMapCommLevels *levels = comm->levels()) {
        comm->states()->ApplyState(index);
        levels->BuildModel();
    } else {
        FormDeactivate();
        return;
    }
    FormDeactivate();
    if (OnChange) OnChange();
}

void TMapStateSelector::FormDeactivate()
{
    comm_.reset();
    if (window_ && window_->isVisible()) window_->hide();
}
