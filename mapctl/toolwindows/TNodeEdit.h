// The node editor: a small window that draws one node of a comm as a schematic and edits it
// by clicks on the drawing: whether it conducts, its role (source, bound to the map object
// under it, or neither), a source's two colours and their masks, the blocked flag, and the
// logic of each link to other comms. When it loses the focus it closes and the whole comm
// network is recomputed; the host then repaints.
#pragma once

#include "mapctl/toolwindows/ToolForm.h"
#include "platform/com/ComPtr.h"

#include <functional>
#include <memory>

class QCheckBox;
class QMenu;
class TMapComm;
class TMapCommNode;
struct TMapCommLink;

namespace gdi {
class Dc;
}

class TNodeEdit {
public:
    static constexpr int FullWidth = 320;   // with the links panel
    static constexpr int NarrowWidth = 140; // a node without links
    static constexpr int FormHeight = 170;

    // Hidden. With a parent the window has no border and follows the parent's modality, so
    // it takes input inside the parent's modal dialog; a parent that goes first takes the
    // window with it, and the editor then does nothing.
    explicit TNodeEdit(QWidget *parent = nullptr);
    ~TNodeEdit();

    // Opens the editor for the node at the screen point, kept on the screen.
    void Show(TMapCommNode *node, int x, int y);

    // Called after the editor closed and the network was recomputed.
    std::function<void()> OnClosed;
    // Asked for a source's colours; the colour dialog unless a caller sets another.
    toolwindows::ColorQuestion askColor = toolwindows::AskColorWithDialog;

    void FormPaint(gdi::Dc &dc);
    // A press at the client point: at most one change, then a repaint.
    void FormMouseDown(int x, int y);
    // A choice of the link menu: the type of the link the menu was opened for.
    void LinkTypeClick(int type);
    void BlockedClick();
    void FormDeactivate();

    TMapCommNode *node() const { return node_.get(); }
    QWidget *window() const;
    // Null once the window is gone.
    QCheckBox *blockedBox() const;
    QMenu *linkMenu() const { return linkMenu_.get(); }
    // The index of the link the menu was last opened for.
    int linkMenuTag() const { return linkMenuTag_; }
    QImage render() const;

private:
    int clientHeight() const;
    // The comm a link of the node points to; none when the link names no comm.
    TMapComm *linkedComm(const TMapCommLink &link) const;
    void drawRole(gdi::Dc &dc);
    void drawSymbol(gdi::Dc &dc);
    void drawLinks(gdi::Dc &dc);
    bool editColor(bool active);
    void openLinkMenu(int x, int y);

    toolwindows::OwnedWindow<toolwindows::ToolForm> window_;
    ComPtr<TMapCommNode> node_;
    QPointer<QCheckBox> blocked_;
    std::unique_ptr<QMenu> linkMenu_;
    int linkMenuTag_ = -1;
    // Set while the editor's own colour dialog is up: that is no loss of the focus.
    bool askingColor_ = false;
};
