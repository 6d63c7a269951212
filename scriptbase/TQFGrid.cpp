#include "scriptbase/TQFGrid.h"

#include "platform/gdi/FontFace.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/VclColor.h"
#include "scriptbase/TGridCells.h"

#include <QMouseEvent>
#include <QPainter>

#include <stdexcept>

using P = DesignProp;

namespace {

// What the class library raises for a grid value out of range.
[[noreturn]] void invalidGridOperation(const char *what) { throw std::out_of_range(what); }

} // namespace

TQFGrid::TQFGrid(QWidget *owner)
    : QWidget(owner), TQFControlBase(DesignClass::Grid, this, owner), cells_(new TGridCells)
{
    cells_->SetRowCount(rowCount_);
    cells_->SetColCount(colCount_);
    setGeometry(0, 0, 320, 120);
    applyFont();
}

TQFGrid::~TQFGrid() { cells_->Release(); }

QRect TQFGrid::CellRect(int col, int row) const
{
    return {col * (kColWidth + kLineWidth), row * (kRowHeight + kLineWidth), kColWidth, kRowHeight};
}

bool TQFGrid::cellAt(QPoint point, int &col, int &row) const
{
    if (point.x() < 0 || point.y() < 0) return false;
    col = point.x() / (kColWidth + kLineWidth);
    row = point.y() / (kRowHeight + kLineWidth);
    return col < colCount_ && row < rowCount_ && CellRect(col, row).contains(point);
}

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
        if (value > kMaxCount) invalidGridOperation("grid too large");
        value = std::max(value, 1);
        const bool cols = prop == P::ColCount;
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
    update();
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
    f.setPixelSize(std::clamp(std::abs(cellFont.Height()), 1, 1000));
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
    QPainter painter(this);
    painter.fillRect(rect(), vcl::ToQColor(vcl::clWindow));
    const QRect extent(0, 0, colCount_ * (kColWidth + kLineWidth), rowCount_ * (kRowHeight + kLineWidth));
    painter.fillRect(extent, QColor(0xA0, 0xA0, 0xA0));  // the grid lines between the cells
    const int lastCol = std::min(colCount_ - 1, width() / (kColWidth + kLineWidth));
    const int lastRow = std::min(rowCount_ - 1, height() / (kRowHeight + kLineWidth));
    for (int row = 0; row <= lastRow; ++row)
        for (int col = 0; col <= lastCol; ++col) {
            const QRect cell = CellRect(col, row);
            if (!event->rect().intersects(cell)) continue;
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
    QWidget::mousePressEvent(event);
    int col, row;
    if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), col, row) &&
        col >= fixedCols_ && row >= fixedRows_) {
        col_ = col;
        row_ = row;
        update();
    }
}

void TQFGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) runClick();
}
