// A grid of fixed square cells drawn by a callback, with a current cell: the marks list's
// pictures, the comm editor's states and the state selector's popup. Grid lines between
// the cells are optional; rows that do not fit scroll with a vertical scroll bar.
#pragma once

#include "platform/gdi/Geometry.h"

#include <QWidget>

#include <functional>

class QMenu;
class QScrollBar;

namespace gdi {
class Dc;
}

class CellGrid : public QWidget {
public:
    // Cells of `cellSize` pixels with `lineWidth` pixels of grid line after each.
    CellGrid(QWidget *parent, int cellSize, int lineWidth = 0);

    int cellSize() const { return cellSize_; }
    int colCount() const { return cols_; }
    int rowCount() const { return rows_; }
    // At least one column and one row, as the class library's grid keeps.
    void setCells(int cols, int rows);
    // (-1, -1): no current cell.
    int col() const { return col_; }
    int row() const { return row_; }
    // A cell outside the grid clears the current cell; a current cell scrolls into view.
    void setCurrent(int col, int row);
    // Where the cell is drawn in the widget, the scrolled rows taken into account.
    gdi::Rect cellRect(int col, int row) const;
    int topRow() const { return topRow_; }
    QScrollBar *verticalScrollBar() const { return scrollBar_; }

    std::function<void(gdi::Dc &dc, int col, int row, const gdi::Rect &cell, bool selected)> onDrawCell;
    // A left press on a cell made it current.
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    // Shown on a right click; the current cell stays.
    QMenu *popupMenu = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int pitch() const { return cellSize_ + lineWidth_; }
    // The cell under a widget point, false outside every cell.
    bool cellAt(QPoint point, int &col, int &row) const;
    void layoutScrollBar();

    int cellSize_;
    int lineWidth_;
    int cols_ = 1;
    int rows_ = 1;
    int col_ = -1;
    int row_ = -1;
    int topRow_ = 0;
    QScrollBar *scrollBar_;
};
