// The comm editor: a modal window that edits one comm, in practice a device drawn by a comm
// mark. It shows the comm enlarged on a small canvas, adds nodes and drags them (node 0 stays
// where it is), opens the node editor on a right release over a node, and lists the comm's
// states as pictures of their marks: a click puts the comm into that state, the popup menu adds
// a state with a mark picked in the marks list (the nodes' present roles go with it) or deletes
// one. Every change is made on the comm itself, so closing the window never undoes anything.
#pragma once

#include "mapctl/dialogs/ZoomCanvasDialog.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Geometry.h"

#include <memory>

class CellGrid;
class QMenu;
class TMapComm;
class TMapMarks;
class TMarksList;
class TNodeEdit;

namespace gdi {
class Dc;
}

class TCommEdit : public ZoomCanvasDialog {
public:
    static constexpr int CellSize = 48;

    explicit TCommEdit(QWidget *parent = nullptr);
    ~TCommEdit() override;

    // Shows the window modally on the comm, with `marks` (the comm-mark library) offered in
    // `list` (the caller's) for new states. The comm shows its nodes while the window is open;
    // its selection is as before afterwards.
    void Execute(TMapComm *comm, TMapMarks *marks, TMarksList *list);

    void StatusListDrawCell(gdi::Dc &dc, int row, const gdi::Rect &cell, bool selected);
    // The comm takes the state of the current row.
    void StatusListClick();
    void N1Click(); // "Новое состояние"
    void N3Click(); // "Удалить состояние"
    // The canvas's events, in canvas pixels.
    void CanvasPaint(gdi::Dc &dc);
    void CanvasMouseDown(Qt::MouseButton button, int x, int y);
    void CanvasMouseMove(Qt::MouseButtons buttons, int x, int y);
    void CanvasMouseUp(Qt::MouseButton button, int x, int y);

    TMapComm *comm() const { return comm_.get(); }
    // The node a press picked for dragging, -1 none.
    int draggedNode() const { return dragged_; }
    QToolButton *selectTool() const { return select_; }
    QToolButton *nodeTool() const { return node_; }
    CellGrid *statusList() const { return statusList_; }
    QMenu *popupMenu() const { return menu_; }
    TNodeEdit &nodeEditor() { return *nodeEdit_; }

private:
    // The map point under a canvas pixel. The comm is drawn with its bounds' corner at the pan
    // offset; for a device that corner is node 0.
    QPoint mapPoint(int x, int y) const;
    // One row per state; the comm's present state, when it has one, is the current row.
    void showStates();

    ComPtr<TMapComm> comm_;
    ComPtr<TMapMarks> marks_;
    TMarksList *list_ = nullptr;
    int dragged_ = -1;
    QToolButton *select_;
    QToolButton *node_;
    CellGrid *statusList_;
    QMenu *menu_;
    std::unique_ptr<TNodeEdit> nodeEdit_;
};
