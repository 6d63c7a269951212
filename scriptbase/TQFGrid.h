// The designer grid: a string grid (fixed rows and columns, a current cell) whose cells are
// painted from its cell store, not from cell texts of its own. The non-fixed cells scroll by
// whole cells under the fixed ones. The grid holds one reference to the store; a script that
// holds another keeps the store after the grid is gone.
#pragma once

#include "scriptbase/DesignControls.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

class TQFGrid : public QAbstractScrollArea, public TQFControlBase {
public:
    // Column and row counts are kept within 1..kMaxCount, and their product within what the
    // cell store holds: a count that would pass it is refused whole (DesignValueRefused),
    // so that every cell of the grid has its record.
    static constexpr int kMaxCount = 2048;
    // The largest count of one kind the store allows beside `otherCount` of the other.
    static int LargestCount(int otherCount);
    static constexpr int kColWidth = 64;
    static constexpr int kRowHeight = 24;
    static constexpr int kLineWidth = 1;

    explicit TQFGrid(QWidget *owner);
    ~TQFGrid() override;

    TGridCells *designCells() override { return cells_; }
    void repaintControl() override;
    // The cell's rectangle in the viewport without the grid lines; empty while it is
    // scrolled out of view.
    QRect CellRect(int col, int row) const;
    // Paints one cell from its record: the back colour over the whole rectangle, then the
    // text at (left + 5, top + 5) in the record's font size, colour and style, clipped.
    void DrawCell(QPainter &canvas, int col, int row, const QRect &rect);

protected:
    std::int32_t classNumber(DesignProp prop) const override;
    void setClassNumber(DesignProp prop, std::int32_t value) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The first non-fixed column and row in view.
    int leftCol() const { return fixedCols_ + horizontalScrollBar()->value(); }
    int topRow() const { return fixedRows_ + verticalScrollBar()->value(); }
    void updateScrollBars();
    // Scrolls so that the current cell is in view.
    void showCurrent();

    // The cell under a point, false outside every cell.
    bool cellAt(QPoint point, int &col, int &row) const;

    TGridCells *cells_;
    int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1, col_ = 1, row_ = 1;
};
