#include "scriptbase/TQFGrid.h"

#include "platform/gdi/FontFace.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/VclColor.h"
#include "scriptbase/TGridCells.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <stdexcept>
#include <string>

using P = DesignProp;

namespace {

// What the class library raises for a grid value out of range.
[[noreturn]] void invalidGridOperation(const char *what) { throw std::out_of_range(what); }

} // namespace

TQFGrid::TQFGrid(QWidget *owner)
    : QAbstractScrollArea(owner), TQFControlBase(DesignClass::Grid, this, owner), cells_(new TGridCells)
{
    setFrameShape(QFrame::NoFrame);
    cells_->SetRowCount(rowCount_);
    cells_->SetColCount(colCount_);
    setGeometry(0, 0, 320, 120);
}

TQFGrid::~TQFGrid() { cells_->Release(); }

int TQFGrid::LargestCount(int otherCount)
{
    return int(std::min<std::int64_t>(kMaxCount, TGridCells::kMaxCells / std::max(otherCount, 1)));
}

namespace {

constexpr int kColStep = TQFGrid::kColWidth + TQFGrid::kLineWidth;
constexpr int kRowStep = TQFGrid::kRowHeight + TQFGrid::kLineWidth;

// The position of cell `index` along one axis: fixed cells first, then the scrolled ones
// from `first` on; -1 for a cell scrolled out of view.
int cellSlot(int index, int fixed, int first)
{
    if (index < fixed) return index;
    return index >= first ? fixed + index - first : -1;
}

// How many non-fixed cells fit after the fixed ones.
int cellsInView(int extent, int fixed, int step) { return std::max(1, (extent - fixed * step) / step); }

} // namespace

QRect TQFGrid::CellRect(int col, int row) const
{
    const int x = cellSlot(col, fixedCols_, leftCol()), y = cellSlot(row, fixedRows_, topRow());
    if (x < 0 || y < 0 || col >= colCount_ || row >= rowCount_) return {};
    return {x * kColStep, y * kRowStep, kColWidth, kRowHeight};
}

bool TQFGrid::cellAt(QPoint point, int &col, int &row) const
{
    if (point.x() < 0 || point.y() < 0) return false;
    const int x = point.x() / kColStep, y = point.y() / kRowStep;
    col = x < fixedCols_ ? x : leftCol() + x - fixedCols_;
    row = y < fixedRows_ ? y : topRow() + y - fixedRows_;
    return col < colCount_ && row < rowCount_ && CellRect(col, row).contains(point);
}

void TQFGrid::updateScrollBars()
{
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, colCount_ - fixedCols_ - cellsInView(view.width(), fixedCols_, kColStep)));
    verticalScrollBar()->setRange(0, std::max(0, rowCount_ - fixedRows_ - cellsInView(view.height(), fixedRows_, kRowStep)));
    horizontalScrollBar()->setPageStep(cellsInView(view.width(), fixedCols_, kColStep));
    verticalScrollBar()->setPageStep(cellsInView(view.height(), fixedRows_, kRowStep));
}

void TQFGrid::showCurrent()
{
    const QSize view = viewport()->size();
    const int cols = cellsInView(view.width(), fixedCols_, kColStep);
    const int rows = cellsInView(view.height(), fixedRows_, kRowStep);
    QScrollBar *h = horizontalScrollBar(), *v = verticalScrollBar();
    if (col_ < leftCol()) h->setValue(col_ - fixedCols_);
    else if (col_ >= leftCol() + cols) h->setValue(col_ - fixedCols_ - cols + 1);
    if (row_ < topRow()) v->setValue(row_ - fixedRows_);
    else if (row_ >= topRow() + rows) v->setValue(row_ - fixedRows_ - rows + 1);
}

void TQFGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TQFGrid::scrollContentsBy(int, int) { viewport()->update(); }

void TQFGrid::repaintControl() { viewport()->update(); }

std::int32_t TQFGrid::classNumber(DesignProp prop) const
{
    switch (prop) {
    case P::ColCount: return colCount_;
    case P::RowCount: return rowCount_;
    case P::FixedCols: return fixedCols_;
    case P::FixedRows: return fixedRows_;
    case P::Col: return col_;
    case P::Row: return row_;
    default: invalidGridOperation("no such property");
    }
}

void TQFGrid::setClassNumber(DesignProp prop, std::int32_t value)
{
    switch (prop) {
    case P::ColCount:
    case P::RowCount: {
        const bool cols = prop == P::ColCount;
        if (value > LargestCount(cols ? rowCount_ : colCount_))
            throw DesignValueRefused("Grid too large: ColCount x RowCount may not exceed "
                                     + std::to_string(TGridCells::kMaxCells) + " cells, and each at most "
                                     + std::to_string(kMaxCount));
        value = std::max(value, 1);
        int &count = cols ? colCount_ : rowCount_;
        int &fixed = cols ? fixedCols_ : fixedRows_;
        int &current = cols ? col_ : row_;
        count = value;
        fixed = std::min(fixed, count - 1);
        current = std::clamp(current, fixed, count - 1);
        break;
    }
    case P::FixedCols:
    case P::FixedRows: {
        const bool cols = prop == P::FixedCols;
        if (value < 0 || value >= (cols ? colCount_ : rowCount_))
            invalidGridOperation("fixed count must be less than count");
        (cols ? fixedCols_ : fixedRows_) = value;
        int &current = cols ? col_ : row_;
        current = std::max(current, value);
        break;
    }
    case P::Col:
    case P::Row: {
        const bool cols = prop == P::Col;
        if (value < (cols ? fixedCols_ : fixedRows_) || value >= (cols ? colCount_ : rowCount_))
            invalidGridOperation("grid index out of range");
        (cols ? col_ : row_) = value;
        break;
    }
    default: invalidGridOperation("no such property");
    }
    updateScrollBars();
    showCurrent();
    viewport()->update();
}

void TQFGrid::DrawCell(QPainter &canvas, int col, int row, const QRect &rect)
{
    const GRIDCELLINFO *cell = cells_->Cell(col, row);
    if (!cell) return;
    canvas.fillRect(rect, vcl::ToQColor(cell->BackColor));
    TFont cellFont;
    cellFont.SetName(font_.Name());
    cellFont.SetSize(cell->FontSize);
    cellFont.SetStyle(cell->FontStyle);
    QFont f(gdi::InstalledFace(cellFont.Name()));
    f.setPixelSize(ControlFontPixels(cellFont.Height()));
    f.setBold(cell->FontStyle & fsBold);
    f.setItalic(cell->FontStyle & fsItalic);
    f.setUnderline(cell->FontStyle & fsUnderline);
    f.setStrikeOut(cell->FontStyle & fsStrikeOut);
    canvas.save();
    canvas.setClipRect(rect);
    canvas.setFont(f);
    canvas.setPen(vcl::ToQColor(cell->FontColor));
    canvas.drawText(QRect(rect.left() + 5, rect.top() + 5, 1 << 16, 1 << 16),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    cp1251::toQString(cell->Text));
    canvas.restore();
}

void TQFGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect view = viewport()->rect();
    painter.fillRect(view, vcl::ToQColor(vcl::clWindow));
    // Columns and rows in view: the fixed ones, then the scrolled ones that fit.
    const int lastCol = std::min(colCount_ - 1, leftCol() + view.width() / kColStep);
    const int lastRow = std::min(rowCount_ - 1, topRow() + view.height() / kRowStep);
    const int shownCols = cellSlot(lastCol, fixedCols_, leftCol()) + 1;
    const int shownRows = cellSlot(lastRow, fixedRows_, topRow()) + 1;
    painter.fillRect(0, 0, shownCols * kColStep, shownRows * kRowStep,
                     QColor(0xA0, 0xA0, 0xA0));  // the grid lines between the cells
    for (int row = 0; row <= lastRow; ++row)
        for (int col = 0; col <= lastCol; ++col) {
            const QRect cell = CellRect(col, row);
            if (cell.isEmpty() || !event->rect().intersects(cell)) continue;
            // The string grid's own drawing, which the cell store's drawing then covers.
            const bool fixed = col < fixedCols_ || row < fixedRows_;
            const bool selected = !fixed && col == col_ && row == row_;
            painter.fillRect(cell, vcl::ToQColor(fixed ? vcl::clBtnFace
                                                       : selected ? vcl::clHighlight : vcl::clWindow));
            DrawCell(painter, col, row, cell);
        }
}

void TQFGrid::mousePressEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mousePressEvent(event);
    int col, row;
    if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), col, row) &&
        col >= fixedCols_ && row >= fixedRows_) {
        col_ = col;
        row_ = row;
        showCurrent();
        viewport()->update();
    }
}

void TQFGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint()))
        runClick();
}
