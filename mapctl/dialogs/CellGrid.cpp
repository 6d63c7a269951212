#include "mapctl/dialogs/CellGrid.h"

#include "platform/gdi/ImageDc.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The grid lines of the class library's grid.
constexpr COLORREF GridLineColor = 0xC0C0C0;

} // namespace

CellGrid::CellGrid(QWidget *parent, int cellSize, int lineWidth)
    : QWidget(parent), cellSize_(std::max(1, cellSize)), lineWidth_(std::max(0, lineWidth)),
      scrollBar_(new QScrollBar(Qt::Vertical, this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        topRow_ = value;
        update();
    });
}

void CellGrid::setCells(int cols, int rows)
{
    cols_ = std::max(1, cols);
    rows_ = std::max(1, rows);
    if (col_ >= cols_ || row_ >= rows_) col_ = row_ = -1;
    layoutScrollBar();
    update();
}

void CellGrid::setCurrent(int col, int row)
{
    const bool inside = col >= 0 && col < cols_ && row >= 0 && row < rows_;
    col_ = inside ? col : -1;
    row_ = inside ? row : -1;
    if (inside && !scrollBar_->isHidden()) {
        const int visible = std::max(1, height() / pitch());
        if (row < topRow_) scrollBar_->setValue(row);
        else if (row >= topRow_ + visible) scrollBar_->setValue(row - visible + 1);
    }
    update();
}

gdi::Rect CellGrid::cellRect(int col, int row) const
{
    const int x = col * pitch(), y = (row - topRow_) * pitch();
    return {x, y, x + cellSize_, y + cellSize_};
}

bool CellGrid::cellAt(QPoint point, int &col, int &row) const
{
    if (point.x() < 0 || point.y() < 0) return false;
    col = point.x() / pitch();
    row = point.y() / pitch() + topRow_;
    // A press on a grid line belongs to no cell.
    if (point.x() % pitch() >= cellSize_ || point.y() % pitch() >= cellSize_) return false;
    return col < cols_ && row < rows_;
}

void CellGrid::layoutScrollBar()
{
    const int overflow = rows_ - std::max(1, height() / pitch());
    if (overflow > 0) {
        const int w = scrollBar_->sizeHint().width();
        scrollBar_->setGeometry(width() - w, 0, w, height());
        scrollBar_->setRange(0, overflow);
        scrollBar_->setPageStep(std::max(1, height() / pitch()));
        scrollBar_->show();
    } else {
        scrollBar_->setValue(0);
        scrollBar_->hide();
    }
    topRow_ = scrollBar_->value();
}

void CellGrid::paintEvent(QPaintEvent *)
{
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        gdi::ImageDc dc(image);
        const int lastRow = std::min(rows_, topRow_ + height() / pitch() + 1);
        for (int r = topRow_; r < lastRow; ++r)
            for (int c = 0; c < cols_; ++c) {
                const gdi::Rect cell = cellRect(c, r);
                if (lineWidth_ > 0) {
                    const gdi::Brush line = gdi::Brush::solid(GridLineColor);
                    dc.FillRect({cell.right, cell.top, cell.right + lineWidth_, cell.bottom + lineWidth_}, line);
                    dc.FillRect({cell.left, cell.bottom, cell.right, cell.bottom + lineWidth_}, line);
                }
                if (onDrawCell) onDrawCell(dc, c, r, cell, c == col_ && r == row_);
            }
    }
    QPainter(this).drawImage(0, 0, image);
}

void CellGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    int c = 0, r = 0;
    if (!cellAt(event->position().toPoint(), c, r)) return;
    setCurrent(c, r);
    if (onClick) onClick();
}

void CellGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    int c = 0, r = 0;
    if (cellAt(event->position().toPoint(), c, r) && onDblClick) onDblClick();
}

void CellGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (popupMenu) popupMenu->exec(event->globalPos());
}

void CellGrid::keyPressEvent(QKeyEvent *event)
{
    int c = std::max(0, col_), r = std::max(0, row_);
    switch (event->key()) {
    case Qt::Key_Left: c = std::max(0, c - 1); break;
    case Qt::Key_Right: c = std::min(cols_ - 1, c + 1); break;
    case Qt::Key_Up: r = std::max(0, r - 1); break;
    case Qt::Key_Down: r = std::min(rows_ - 1, r + 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    setCurrent(c, r);
    if (onClick) onClick();
}

void CellGrid::wheelEvent(QWheelEvent *event)
{
    if (!scrollBar_->isHidden()) scrollBar_->setValue(scrollBar_->value() - event->angleDelta().y() / 120);
}

void CellGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutScrollBar();
}
