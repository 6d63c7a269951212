#include "mapctl/TKivStradaED.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPages.h"
#include "mapctl/EditorCursors.h"
#include "mapctl/toolwindows/TNodeEdit.h"

#include <QCursor>
#include <QFileDialog>

TKivStradaED::TKivStradaED(QWidget *owner)
    : TKivStrada(owner), nodeEdit_(std::make_unique<TNodeEdit>()), editor_(makeHost())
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
}

TKivStradaED::~TKivStradaED()
{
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
    host.editorEvent = [this](int code) {
        if (OnEditorEvent) OnEditorEvent(this, code);
    };
    host.choosePicture = [this] { return choosePicture ? choosePicture() : QString(); };
    host.chooseMark = [this](TMapMarks *marks, int index) { return chooseMark ? chooseMark(marks, index) : -1; };
    host.editComm = [this](TMapComm *comm) {
        if (editComm) editComm(comm);
    };
    host.editNode = [this](TMapComm *comm, int node) {
        const QPoint at = QCursor::pos();
        nodeEdit_->Show(comm->get_Node(node), at.x(), at.y());
    };
    host.placeBackground = [this](int x, int y) {
        if (placeBackground) placeBackground(x, y);
    };
    host.reloadTiles = [this] {
        if (reloadTiles) reloadTiles();
    };
    return host;
}

void TKivStradaED::showCursor(EditorCursor cursor)
{
    if (cursor == cursor_) return;
    cursor_ = cursor;
    setCursor(EditorCursorShape(cursor));
}

void TKivStradaED::SetMode(int code)
{
    switch (code) {
    case 3: if (LoadBGImage) LoadBGImage(); break;
    case 8: if (SetGoogleImage) SetGoogleImage(); break;
    case 11: dragMovesMap = true; break;
    case 12: dragMovesMap = false; break;
    default: editor_.SetMode(code); break;
    }
}

void TKivStradaED::SetActivePage(int index)
{
    TMapPages *pages = Document()->pages();
    if (index >= 0 && index < pages->get_Count()) pages->set_CurrentPage(index);
}

void TKivStradaED::LayerInspectorEvent(TKivStrada *, int tab)
{
    if (!OnEditorEvent) return;
    if (tab == 0) OnEditorEvent(this, 30);
    else if (tab == 1) OnEditorEvent(this, 31);
}

void TKivStradaED::documentChanged()
{
    editor_.documentChanged();
}
