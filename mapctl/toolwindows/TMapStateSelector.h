// The state selector: a borderless popup showing the states of one comm as a grid of
// pictures, seven to a row. A click on one puts the comm into that state, recomputes the
// network and tells the host to repaint; losing the focus closes it.
#pragma once

#include "mapctl/ToolWindows.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Geometry.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

class TMapComm;

namespace gdi {
class Dc;
}

namespace toolwindows {
class ToolForm;
}

// Where a picture of `picture` size goes in a cell: a margin of 4 on each side, copied at
// its size and centred when it fits, otherwise shrunk keeping its proportions.
gdi::Rect FitInCell(const gdi::Rect &cell, gdi::Size picture);

// A grid of fixed 32 x 32 cells without lines or scroll bars, with a current cell; cells are
// drawn by a callback and a press on a cell makes it current and reports a click.
class StateGrid : public QWidget {
public:
    static constexpr int CellSize = 32;

    explicit StateGrid(QWidget *parent);

    int colCount() const { return cols_; }
    int rowCount() const { return rows_; }
    void setCells(int cols, int rows);
    // (-1, -1): no current cell.
    int col() const { return col_; }
    int row() const { return row_; }
    void setCurrent(int col, int row);
    gdi::Rect cellRect(int col, int row) const;

    std::function<void(gdi::Dc &dc, int col, int row, const gdi::Rect &cell, bool selected)> onDrawCell;
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int cols_ = 1;
    int rows_ = 1;
    int col_ = -1;
    int row_ = -1;
};

class TMapStateSelector : public MapStateSelector {
public:
    static constexpr int PerRow = 7;
    // The panel's border around the grid on each side.
    static constexpr int PanelMargin = 6;

    // Hidden, with no comm. An owner is the window's parent.
    explicit TMapStateSelector(QWidget *owner = nullptr);
    ~TMapStateSelector() override;

    // Opens for the comm at the screen point; nothing is shown for a comm without states.
    void Show(TMapComm *comm, int x, int y);
    void Open(TMapComm *comm, QPoint screenPosition) override { Show(comm, screenPosition.x(), screenPosition.y()); }
    void Close() override { FormDeactivate(); }

    void DrawCell(gdi::Dc &dc, int col, int row, const gdi::Rect &cell, bool selected);
    void CellClick();
    void FormDeactivate();

    QWidget *window() const;
    StateGrid *grid() const { return grid_; }
    TMapComm *comm() const { return comm_.get(); }

private:
    std::unique_ptr<toolwindows::ToolForm> window_;
    ComPtr<TMapComm> comm_;
    StateGrid *grid_;
};
