/*
 * Joins a map view to the editing logic in editor_. The view's mouse events go into the editor,
 * and what the editor needs from outside (cursors, dialogs, repaints, event codes) comes back
 * through the callbacks of its host. Mark lists opened on the document's comm-mark library carry
 * hooks that adjust the comms' mark indices before the library itself changes. Some mode codes are
 * carried out here; the rest go on to the editor.
 */
#include "mapctl/TKivStradaED.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPages.h"
#include "mapctl/CommMarkUses.h"
#include "mapctl/EditorCursors.h"
#include "mapctl/TTilewire.h"
#include "mapctl/dialogs/TCommEdit.h"
#include "mapctl/dialogs/TMarksList.h"
#include "mapctl/toolwindows/TNodeEdit.h"
#include "platform/text/Cp1251.h"

#include <QCursor>
#include <QFileDialog>
#include <QMessageBox>

// makeHost runs before the constructor's body, when choosePicture is still unset. That works
// because its callbacks only capture this and look the members up when they are called.
TKivStradaED::TKivStradaED(QWidget *owner)
    : TKivStrada(owner), dialogs_(this), nodeEdit_(std::make_unique<TNodeEdit>()),
      tiles_(std::make_unique<TTilewire>()), editor_(makeHost())
{
    nodeEdit_->OnClosed = [this] { Paint(); };
    dragMovesMap = true;
    layersChangeHook = [this](TKivStrada *sender, int tab) { LayerInspectorEvent(sender, tab); };
    OnMapMouseDown = [this](TKivStrada *, TMouseButton button, TShiftState shift, int x, int y) {
        editor_.FormMouseDown(button, shift, x, y);
    };
    OnMapMouseMove = [this](TKivStrada *, TShiftState shift, int x, int y) { editor_.FormMouseMove(shift, x, y); };
    OnMapMouseUp = [this](TKivStrada *, TMouseButton button, TShiftState shift, int x, int y) {
        editor_.FormMouseUp(button, shift, x, y);
    };
    choosePicture = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Bitmaps (*.bmp)"));
    };
    showPlainMessage = [this](const std::string &caption, const std::string &text) {
        QMessageBox::information(this, cp1251::toQString(caption), cp1251::toQString(text),
                                 QMessageBox::Ok | QMessageBox::Cancel);
    };
}

TKivStradaED::~TKivStradaED()
{
    // Closing the cache needs tiles_, which is still alive in the destructor's body.
    disconnectTileCache();
    // The base view is destroyed after editor_, so its callbacks are cleared first; otherwise an
    // event raised during the base's teardown would reach an editor that is gone.
    OnMapMouseDown = nullptr;
    OnMapMouseMove = nullptr;
    OnMapMouseUp = nullptr;
    layersChangeHook = nullptr;
}

MapEditorHost TKivStradaED::makeHost()
{
    MapEditorHost host;
    host.currentPage = [this] { return currentPage(); };
    host.activeTab = [this] { return layersEditor()->activeTab(); };
    host.paint = [this] { Paint(); };
    host.setCursor = [this](EditorCursor c) { showCursor(c); };
    host.editorEvent = [this](int code) { editorEvent(code); };
    // choosePicture is read at each call, so a replacement set later takes effect; with none set,
    // the empty name stands for no choice.
    host.choosePicture = [this] { return choosePicture ? choosePicture() : QString(); };
    // This list has no hooks. The temporary that owns it lives until Execute has returned its
    // result.
    host.chooseMark = [this](TMapMarks *marks, int index) { return NewMarksList()->Execute(marks, index); };
    host.editComm = [this](TMapComm *comm) { EditComm(comm); };
    host.editNode = [this](TMapComm *comm, int node) {
        // The node editor opens at the mouse pointer in screen coordinates, not at the node's map
        // point.
        const QPoint at = QCursor::pos();
        nodeEdit_->Show(comm->get_Node(node), at.x(), at.y());
    };
    host.placeBackground = [this](int x, int y) { placeBackground(x, y); };
    host.reloadTiles = [this] { LoadBGImageFromGoogle(); };
    return host;
}

std::unique_ptr<TMarksList> TKivStradaED::NewMarksList()
{
    auto list = std::make_unique<TMarksList>(this);
    list->dialogs().setLibraryPath(dialogs_.libraryPath());
    return list;
}

// Adds the three hooks to a plain list. They capture this, so the list must not be used after the
// control is gone.
std::unique_ptr<TMarksList> TKivStradaED::NewCommMarksList()
{
    std::unique_ptr<TMarksList> list = NewMarksList();
    list->OnBeforeInsert = [this](TMapMarks *sender, int index, bool *allow) { BeforeInsertMark(sender, index, allow); };
    list->OnBeforeDelete = [this](TMapMarks *sender, int index, bool *allow) { BeforeDeleteMark(sender, index, allow); };
    list->OnBeforeMove = [this](TMapMarks *sender, int from, int to, bool *allow) {
        BeforeMoveMark(sender, from, to, allow);
    };
    return list;
}

void TKivStradaED::EditComm(TMapComm *comm)
{
    if (!comm || !Document()) return;
    TCommEdit editor(this);
    const std::unique_ptr<TMarksList> list = NewCommMarksList();
    // The result of Execute is not looked at, so the map repaints whether or not the user changed
    // anything.
    editor.Execute(comm, Document()->commMarks(), list.get());
    Paint();
}

bool TKivStradaED::isCommMarkLibrary(const TMapMarks *marks) const
{
    // Compares addresses, not contents: another collection holding equal marks does not count as
    // the library.
    return Document() && marks == Document()->commMarks();
}

void TKivStradaED::BeforeInsertMark(TMapMarks *sender, int index, bool *allow)
{
    // The comms are renumbered before the mark goes in. After an insert at 2, the mark that was 2
    // is 3, and comms that show it must follow.
    if (isCommMarkLibrary(sender)) commmarks::MakeRoomAt(*Document(), index);
    *allow = true;
}

void TKivStradaED::BeforeDeleteMark(TMapMarks *sender, int index, bool *allow)
{
    *allow = true;
    // Allowed is already the answer here, so a collection outside the library can lose the mark
    // without any index being touched.
    if (!isCommMarkLibrary(sender)) return;
    // Uses are counted before any index changes, so a refused deletion leaves the comms as they
    // were.
    if (const int uses = commmarks::CountUses(*Document(), index); uses > 0) {
        dialogs_.MsgBox("Plotwise",
                        cp1251::fromUtf8("Удаляемый значок используется для отображения объектов (") +
                            std::to_string(uses) + cp1251::fromUtf8(").\rУдаление невозможно!"),
                        "ICONWARNING");
        *allow = false;
        return;
    }
    // Reached only when no comm uses the mark. After a deletion at 2, the mark that was 4 is 3, so
    // the higher indices have to close up.
    commmarks::CloseGapAt(*Document(), index);
}

void TKivStradaED::BeforeMoveMark(TMapMarks *sender, int from, int to, bool *allow)
{
    if (isCommMarkLibrary(sender)) commmarks::Swap(*Document(), from, to);
    *allow = true;
}

void TKivStradaED::editorEvent(int code)
{
    if (OnEditorEvent) OnEditorEvent(this, code);
}

void TKivStradaED::showCursor(EditorCursor cursor)
{
    // cursor_ holds the last cursor asked for, and asking for it again does not touch the widget.
    if (cursor == cursor_) return;
    cursor_ = cursor;
    setCursor(EditorCursorShape(cursor));
}

// Codes 3, 8, 11 and 12 never reach editor_.SetMode. The last two only switch whether a drag moves
// the map.
void TKivStradaED::SetMode(int code)
{
    switch (code) {
    case 3: LoadBGImage(); break;
    case 8: SetGoogleImage(); break;
    case 11: dragMovesMap = true; break;
    case 12: dragMovesMap = false; break;
    default: editor_.SetMode(code); break;
    }
}

void TKivStradaED::SetActivePage(int index)
{
    TMapPages *pages = Document()->pages();
    // An index outside the document leaves the current page alone: with 3 pages, 0 to 2 are taken,
    // and -1 or 3 is ignored.
    if (index >= 0 && index < pages->get_Count()) pages->set_CurrentPage(index);
}

void TKivStradaED::LayerInspectorEvent(TKivStrada *, int tab)
{
    if (!OnEditorEvent) return;
    // Tab 0 is reported as event 30 and tab 1 as 31; other tabs report nothing.
    if (tab == 0) OnEditorEvent(this, 30);
    else if (tab == 1) OnEditorEvent(this, 31);
}

void TKivStradaED::documentChanged()
{
    editor_.documentChanged();
}

void TKivStradaED::layersChanged()
{
    editor_.layersChanged();
}
