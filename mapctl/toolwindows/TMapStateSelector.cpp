#include "mapctl/toolwindows/TMapStateSelector.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "mapctl/toolwindows/ToolForm.h"
#include "platform/gdi/ImageDc.h"
#include "platform/vcl/VclColor.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr COLORREF SelectedBackground = 0xCFFFCF;
constexpr COLORREF Background = 0xFFFFFF;
// A picture larger than this is drawn at this size: the comm's size comes from the file.
constexpr std::int64_t MaxPictureSide = 1024;

int pictureSide(std::int32_t extent)
{
    return int(std::clamp<std::int64_t>(std::int64_t(extent) + 2, 1, MaxPictureSide));
}

} // namespace

gdi::Rect FitInCell(const gdi::Rect &cell, gdi::Size picture)
{
    const int aw = cell.right - cell.left - 8, ah = cell.bottom - cell.top - 8;
    const std::int64_t bw = std::max(1, picture.cx), bh = std::max(1, picture.cy);
    int left, top, width, height;
    if (aw >= bw && ah >= bh) {
        width = int(bw);
        height = int(bh);
        left = cell.left + 4 + (aw - width) / 2;
        top = cell.top + 4 + (ah - height) / 2;
    } else if (bh < bw) {
        width = aw;
        height = int(aw * bh / bw);
        left = cell.left + 4;
        top = cell.top + 4 + (ah - height) / 2;
    } else {
        width = int(ah * bw / bh);
        height = ah;
        left = cell.left + 4 + (aw - width) / 2;
        top = cell.top + 4;
    }
    return {left, top, left + width, top + height};
}

// ---- StateGrid --------------------------------------------------------------------------------

StateGrid::StateGrid(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StateGrid::setCells(int cols, int rows)
{
    cols_ = std::max(1, cols);
    rows_ = std::max(1, rows);
    update();
}

void StateGrid::setCurrent(int col, int row)
{
    const bool inside = col >= 0 && col < cols_ && row >= 0 && row < rows_;
    col_ = inside ? col : -1;
    row_ = inside ? row : -1;
    update();
}

gdi::Rect StateGrid::cellRect(int col, int row) const
{
    return {col * CellSize, row * CellSize, (col + 1) * CellSize, (row + 1) * CellSize};
}

void StateGrid::paintEvent(QPaintEvent *)
{
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        gdi::ImageDc dc(image);
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c)
                if (onDrawCell) onDrawCell(dc, c, r, cellRect(c, r), c == col_ && r == row_);
    }
    QPainter(this).drawImage(0, 0, image);
}

void StateGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    const int x = int(event->position().x()), y = int(event->position().y());
    if (x < 0 || y < 0 || x >= cols_ * CellSize || y >= rows_ * CellSize) return;
    setCurrent(x / CellSize, y / CellSize);
    if (onClick) onClick();
}

// ---- TMapStateSelector ------------------------------------------------------------------------

TMapStateSelector::TMapStateSelector(QWidget *owner)
    : window_(std::make_unique<toolwindows::ToolForm>(
          Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, owner))
{
    window_->onPaint = [](gdi::Dc &dc) {
        dc.FillRect({0, 0, dc.size().cx, dc.size().cy}, gdi::Brush::solid(vcl::ColorToRGB(vcl::clBtnFace)));
    };
    // A popup closes when the user clicks elsewhere: that is its loss of the focus.
    window_->onHide = [this] { FormDeactivate(); };
    grid_ = new StateGrid(window_.get());
    grid_->move(PanelMargin, PanelMargin);
    grid_->onDrawCell = [this](gdi::Dc &dc, int c, int r, const gdi::Rect &cell, bool selected) {
        DrawCell(dc, c, r, cell, selected);
    };
    grid_->onClick = [this] { CellClick(); };
}

TMapStateSelector::~TMapStateSelector()
{
    window_->onHide = nullptr;
}

QWidget *TMapStateSelector::window() const
{
    return window_.get();
}

void TMapStateSelector::Show(TMapComm *comm, int x, int y)
{
    if (window_->isVisible()) window_->hide();
    comm_ = ComPtr<TMapComm>(comm);
    const int n = comm ? comm->states()->get_Count() : 0;
    if (n == 0) {
        comm_.reset();
        return;
    }
    const int rows = n / PerRow + 1, cols = std::min(n, PerRow);
    const QSize gridSize(cols * StateGrid::CellSize + 5, rows * StateGrid::CellSize + 5);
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
    const COLORREF background = selected ? SelectedBackground : Background;
    dc.FillRect(cell, gdi::Brush::solid(background));

    QImage picture(pictureSide(comm_->width()), pictureSide(comm_->height()), QImage::Format_RGB32);
    picture.fill(gdi::ToQColor(background));
    const TMapCommLevels *levels = comm_->levels();
    const TMapMarks *marks = levels ? levels->get_CommMarks() : nullptr;
    if (const TMapMark *mark = marks ? marks->get_Items(comm_->states()->GetMarkIndex(index)) : nullptr) {
        gdi::ImageDc pictureDc(picture);
        mark->Draw(pictureDc, 0, 0, 100);
    }
    const gdi::Rect target = FitInCell(cell, {picture.width(), picture.height()});
    dc.StretchBlt(target.left, target.top, target.right - target.left, target.bottom - target.top,
                  picture, 0, 0, picture.width(), picture.height());
}

void TMapStateSelector::CellClick()
{
    if (!comm_) return;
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
    if (window_->isVisible()) window_->hide();
}
