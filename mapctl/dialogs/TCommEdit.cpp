/*
 * Edits a comm in place while its modal window is open. Execute keeps the comm, the mark library
 * and the marks list in members until exec() returns, and the handlers work on those. Canvas
 * events arrive in pixels and pass through mapPoint to become map coordinates, the same mapping
 * that CanvasPaint draws with. A change to the states is followed by showStates, which reads the
 * rows back from the comm, and a change to the picture by a canvas update. dragged_ links a press
 * to the moves and the release after it.
 */
#include "mapctl/dialogs/TCommEdit.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "mapctl/dialogs/CellGrid.h"
#include "platform/vcl/FormPosition.h"
#include "mapctl/dialogs/DialogGlyphs.h"
#include "mapctl/dialogs/MarkPicture.h"
#include "mapctl/dialogs/TMarksList.h"
#include "mapctl/toolwindows/TNodeEdit.h"
#include "platform/gdi/Dc.h"
#include "platform/text/Numeric.h"
#include "platform/vcl/OwnerDrawMenu.h"

#include <QButtonGroup>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr COLORREF CanvasColor = 0x7F7F7F;
constexpr int ClientWidth = 242;
constexpr int ClientHeight = 213;
constexpr int ListWidth = 72;
constexpr int MenuHeightIncrement = 20;

} // namespace

TCommEdit::TCommEdit(QWidget *parent)
    : ZoomCanvasDialog(parent, "Редактор объекта", QSize(ClientWidth, ClientHeight)),
      nodeEdit_(std::make_unique<TNodeEdit>(this))
{
    toolwindows::ToolForm *canvas = this->canvas();
    canvas->onPaint = [this](gdi::Dc &dc) { CanvasPaint(dc); };
    canvas->onMouseDown = [this](Qt::MouseButton button, int x, int y) { CanvasMouseDown(button, x, y); };
    canvas->onMouseMove = [this](Qt::MouseButtons buttons, int x, int y) { CanvasMouseMove(buttons, x, y); };
    canvas->onMouseUp = [this](Qt::MouseButton button, int x, int y) { CanvasMouseUp(button, x, y); };

    select_ = toolButton(this, "TBSelect", 111, 2, glyphs::select(), nullptr);
    node_ = toolButton(this, "TBNode", 135, 2, glyphs::addNode(), "Добавить узел");
    // A button group is exclusive by default, so checking one tool unchecks the other and the
    // canvas handlers can test either button alone.
    auto *group = new QButtonGroup(this);
    for (QToolButton *tool : {select_, node_}) {
        tool->setCheckable(true);
        group->addButton(tool);
    }
    select_->setChecked(true);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *add = menu_->addAction(glyphs::newItem(), QString::fromUtf8("Новое состояние"));
    add->setObjectName(QStringLiteral("N1"));
    connect(add, &QAction::triggered, this, [this] { N1Click(); });
    QAction *remove = menu_->addAction(glyphs::remove(), QString::fromUtf8("Удалить состояние"));
    remove->setObjectName(QStringLiteral("N3"));
    connect(remove, &QAction::triggered, this, [this] { N3Click(); });
    OwnerDrawMenuStyle::apply(menu_, 0, MenuHeightIncrement);

    statusList_ = new CellGrid(this, CellSize, 1);
    statusList_->setObjectName(QStringLiteral("StatusList"));
    // Aligned right: against the window's right edge (the window may be wider than its layout
    // for its title), from the top down to the status bar.
    statusList_->setGeometry(width() - ListWidth, 0, ListWidth, height() - StatusHeight);
    statusList_->setCells(1, 1);
    statusList_->onDrawCell = [this](gdi::Dc &dc, int, int row, const gdi::Rect &cell, bool selected) {
        StatusListDrawCell(dc, row, cell, selected);
    };
    statusList_->onClick = [this] { StatusListClick(); };
    statusList_->popupMenu = menu_;

    // The network was recomputed when the node editor closed: the nodes may look otherwise.
    nodeEdit_->OnClosed = [this] { this->canvas()->update(); };
}

TCommEdit::~TCommEdit()
{
    // The node editor is destroyed after this body has run. Without the callback, closing at that
    // point cannot reach the canvas of a window that is already being torn down.
    nodeEdit_->OnClosed = nullptr;
}

void TCommEdit::Execute(TMapComm *comm, TMapMarks *marks, TMarksList *list)
{
    if (!comm) return;
    comm_ = ComPtr<TMapComm>(comm);
    marks_ = ComPtr<TMapMarks>(marks);
    list_ = list;
    dragged_ = -1;
    resetView();
    showStates();
    SpeedButton5Click();
    // The selection is forced on for the session, so the earlier value is kept here and put back
    // once the window has closed.
    const bool wasSelected = comm->selected();
    comm->setSelected(true);
    vcl::CentreOn(*this, nullptr); // in the middle of the screen
    exec();
    // A node editor still open closes as it does on losing the focus: the network is rebuilt.
    if (nodeEdit_->window()->isVisible()) nodeEdit_->FormDeactivate();
    comm->setSelected(wasSelected);
    list_ = nullptr;
    marks_.reset();
    comm_.reset();
}

// The rows are set before the current cell, since the grid clears a current cell that lies outside
// it. With three states and state 2 present, the grid gets three rows and the cell (0, 2); a
// present state of -1 gives (-1, -1).
void TCommEdit::showStates()
{
    const int count = comm_ ? comm_->states()->get_Count() : 0;
    statusList_->setCells(1, count);
    const int current = comm_ ? comm_->states()->get_CurrentState() : -1;
    statusList_->setCurrent(current < 0 ? -1 : 0, current);
}

void TCommEdit::StatusListDrawCell(gdi::Dc &dc, int row, const gdi::Rect &cell, bool selected)
{
    // The grid keeps one row even when there are no states; that row has no state behind it and is
    // left undrawn.
    if (!comm_ || row >= comm_->states()->get_Count()) return;
    const TMapMarks *library = comm_->commMarks();
    const TMapMark *mark = library ? library->get_Items(comm_->states()->GetMarkIndex(row)) : nullptr;
    // Without a mark the cell still gets its background, by way of a blank 2 x 2 picture.
    DrawMarkInCell(dc, cell, mark, mark ? MarkPictureSize(*mark) : PictureSizeOf(0, 0), selected);
}

void TCommEdit::StatusListClick()
{
    if (!comm_) return;
    comm_->SetStatus(statusList_->row());
    // A state whose mark has gone from the library takes the whole table with it.
    statusList_->setCells(1, comm_->states()->get_Count());
    canvas()->update();
}

void TCommEdit::N1Click()
{
    if (!comm_ || !list_) return;
    // The list opens on the first mark and returns -1 when nothing was chosen. The comm takes the
    // chosen mark before SaveState, so that the new state is stored with it.
    const int chosen = list_->Execute(marks_.get(), 0);
    if (chosen >= 0) {
        comm_->set_MarkIndex(chosen);
        comm_->SaveState();
    }
    // Refreshed after a cancel too, because the list's menu changes the library directly and
    // cancelling does not undo that.
    showStates();
    canvas()->update();
}

void TCommEdit::N3Click()
{
    if (!comm_ || statusList_->row() < 0) return;
    comm_->states()->DeleteState(statusList_->row());
    showStates();
    canvas()->update();
}

// Needs comm_ to be set; the canvas handlers check it first. The sums are made in 64 bits and then
// clamped, so a comm near the edge of the 32-bit range does not wrap round to the opposite side:
// 2147483640 + 20 gives 2147483647.
QPoint TCommEdit::mapPoint(int x, int y) const
{
    const QPoint local = canvasPoint(x, y);
    return {num::clampToI32(std::int64_t(comm_->x()) + local.x()), num::clampToI32(std::int64_t(comm_->y()) + local.y())};
}

void TCommEdit::CanvasPaint(gdi::Dc &dc)
{
    dc.FillRect({0, 0, dc.size().cx, dc.size().cy}, gdi::Brush::solid(CanvasColor));
    if (!comm_) return;
    // The map point under pixel (0, 0) is the origin for drawing, which keeps the picture and the
    // hit tests in step at any pan and zoom. The zoom goes to Draw as a percentage: 2 becomes 200.
    const QPoint origin = mapPoint(0, 0);
    comm_->Draw(dc, origin.x(), origin.y(), dc.size().cx, dc.size().cy, zoom() * 100);
}

void TCommEdit::CanvasMouseDown(Qt::MouseButton button, int x, int y)
{
    if (!comm_) return;
    const QPoint p = mapPoint(x, y);
    if (button == Qt::LeftButton && node_->isChecked()) {
        // The states describe the nodes there were: a new node clears them.
        comm_->AddNode(p.x(), p.y());
        showStates();
    }
    if (select_->isChecked()) {
        // The button is not tested: a right press has to pick a node as well, because the release
        // opens the node editor for dragged_. Node 0 counts as no node, so it can be neither
        // dragged nor opened.
        const int node = comm_->NodeAt(p.x(), p.y());
        dragged_ = node > 0 ? node : -1;
    }
    pressAt(x, y);
    canvas()->update();
}

void TCommEdit::CanvasMouseMove(Qt::MouseButtons buttons, int x, int y)
{
    if (!comm_) return;
    // Panning wins when both buttons are down. It leaves dragged_ alone, so a right press on a
    // node followed by a move still opens the node editor on release.
    if (buttons & Qt::RightButton) {
        pan(x, y);
    } else if (select_->isChecked() && (buttons & Qt::LeftButton) && dragged_ > 0) {
        const QPoint step = dragStep(x, y);
        // A zero step is skipped, which saves a repaint. Otherwise the step is added to the node's
        // present coordinates: a node at x = 100 with a step of 5 goes to 105.
        if (step != QPoint()) {
            std::int32_t nx = 0, ny = 0;
            comm_->GetNodeCoord(dragged_, nx, ny);
            const int before = comm_->get_NodesCount();
            comm_->SetNodeCoord(dragged_, num::clampToI32(std::int64_t(nx) + step.x()),
                                num::clampToI32(std::int64_t(ny) + step.y()));
            // A line's node dropped on its neighbour merges into it: there is nothing left to drag.
            if (comm_->get_NodesCount() != before) {
                dragged_ = -1;
                showStates();
            }
            canvas()->update();
        }
    }
    showPosition(x, y);
}

void TCommEdit::CanvasMouseUp(Qt::MouseButton button, int x, int y)
{
    if (comm_ && dragged_ > 0 && button == Qt::RightButton) {
        // The node editor is a window of its own, so it is given the release point in screen
        // coordinates.
        const QPoint at = canvas()->mapToGlobal(QPoint(x, y));
        nodeEdit_->Show(comm_->get_Node(dragged_), at.x(), at.y());
    }
    // Any release ends the drag, whichever button it was.
    dragged_ = -1;
}
