// The state selector: a borderless popup showing the states of one comm as a grid of
// pictures, seven to a row. A click on one puts the comm into that state, recomputes the
// network and tells the host to repaint; losing the focus closes it.
#pragma once

#include "mapctl/ToolWindows.h"
#include "mapctl/dialogs/CellGrid.h"
#include "mapctl/dialogs/MarkPicture.h"
#include "mapctl/toolwindows/ToolForm.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Geometry.h"

#include <QPoint>

class TMapComm;

namespace gdi {
class Dc;
}

class TMapStateSelector : public MapStateSelector {
public:
    static constexpr int PerRow = 7;
    static constexpr int CellSize = 32;
    // The panel's border around the grid on each side.
    static constexpr int PanelMargin = 6;

    // Hidden, with no comm. An owner is the window's parent; an owner that goes first takes
    // the window with it, and the selector then shows nothing.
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
    CellGrid *grid() const { return grid_.data(); }
    TMapComm *comm() const { return comm_.get(); }

private:
    toolwindows::OwnedWindow<toolwindows::ToolForm> window_;
    ComPtr<TMapComm> comm_;
    QPointer<CellGrid> grid_;  // on the window, gone with it
};
