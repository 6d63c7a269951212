#include "mapctl/MapEditor.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "mapctl/LibraryCopy.h"
#include "docmodel/DocMessages.h"
#include "platform/gdi/Bmp.h"
#include "platform/text/Cp1251.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace {

std::uint64_t revisionOf(const TMapPage &page)
{
    return page.document() ? page.document()->revision() : 0;
}

// Whether a node of a selected comm of the layer lies at the point.
bool onSelectedNode(const TMapComms &comms, int x, int y)
{
    const std::vector<TMapComm *> selected = comms.selection();
    return std::any_of(selected.begin(), selected.end(), [x, y](const TMapComm *c) { return c->NodeAt(x, y) >= 0; });
}

// Grid positions of comm nodes: multiples of 4, truncated toward zero where a node is
// placed or released, rounded down where comms are moved.
int truncToGrid(int v) { return v / 4 * 4; }
int floorToGrid(int v) { return int(std::floor(v / 4.0)) * 4; }

// The picture of a BMP file, or a null image with the reason.
QImage readPicture(const QString &name, std::string &error)
{
    // The largest picture a file can hold, with its headers and a full palette.
    constexpr qint64 maxBytes = gdi::kMaxBitmapPixels * 4 + 65536;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        error = cp1251::fromQString(file.errorString());
        return {};
    }
    if (file.size() > maxBytes) {
        error = cp1251::fromUtf8("файл слишком велик");
        return {};
    }
    const QByteArray bytes = file.readAll();
    QImage picture = gdi::ReadBmp(std::string_view(bytes.constData(), std::size_t(bytes.size())), &error);
    if (!picture.isNull() && (picture.width() < 1 || picture.height() < 1)) picture = {};
    if (picture.isNull() && error.empty()) error = cp1251::fromUtf8("пустой рисунок");
    return picture;
}

template <class T>
ComPtr<T> hold(T *p)
{
    return ComPtr<T>(p);
}

} // namespace

MapEditor::MapEditor(MapEditorHost host) : host_(std::move(host)), source_(new TMapDocument) {}

MapEditor::~MapEditor()
{
    srcObject_.reset();
    srcComm_.reset();
    source_->Release();
}

TMapPage *MapEditor::page() const
{
    return host_.currentPage ? host_.currentPage() : nullptr;
}

TMapObjects *MapEditor::layer() const
{
    TMapPage *p = page();
    return p ? p->get_CurrentLayer() : nullptr;
}

TMapComms *MapEditor::commLayer() const
{
    TMapPage *p = page();
    return p ? p->commLevels()->get_CurrentLayer() : nullptr;
}

int MapEditor::tab() const { return host_.activeTab ? host_.activeTab() : 0; }
void MapEditor::paint() const { if (host_.paint) host_.paint(); }
void MapEditor::cursor(EditorCursor c) const { if (host_.setCursor) host_.setCursor(c); }
void MapEditor::event(int code) const { if (host_.editorEvent) host_.editorEvent(code); }

void MapEditor::objectsDeleted() const
{
    if (PropertyEditor) PropertyEditor->set_MapPage(page());
}

void MapEditor::documentChanged()
{
    building_.reset();
    newComm_.reset();
    dragged_.reset();
    rightClicked_.reset();
    nodeComm_.reset();
    movedComm_.reset();
    dragKind_ = DragNothing;
    toolPoint_ = {-1, -1};
    // A picture waiting for its click belonged to a page of the old content.
    placeBackgroundPending = false;
    // Nor may the property editor keep showing, and taking edits to, an element of it.
    objectsDeleted();
}

bool MapEditor::placesOnClick() const
{
    return placeBackgroundPending || addPicture_ || addRaster_ || addLibraryMark_ || newDevice_ || placeSourceComm_ ||
           addStateMark_;
}

int MapEditor::pendingAction() const
{
    const std::pair<bool, int> actions[] = {{addRaster_, 1}, {addPicture_, 2}, {placeBackgroundPending, 3},
                                            {addLibraryMark_, 4}, {newDevice_, 5}, {placeSourceComm_, 6},
                                            {addStateMark_, 7}, {commLine_, 25}};
    for (const auto &[on, code] : actions)
        if (on) return code;
    return 0;
}

// ---- Modes ---------------------------------------------------------------------------------

void MapEditor::SetMode(int code)
{
    switch (code) {
    case 1: SetTBSelect(); addRaster_ = true; cursor(EditorCursor::AddObject); break;
    case 2: SetTBSelect(); addPicture_ = true; cursor(EditorCursor::AddObject); break;
    case 4: SetTBSelect(); addLibraryMark_ = true; cursor(EditorCursor::AddMark); break;
    case 5: newDevice_ = true; break;
    case 6: placeSourceComm_ = true; break;
    case 7: SetTBSelect(); addStateMark_ = true; cursor(EditorCursor::AddMark1); break;
    case 9: SetTBSelect(); cursor(EditorCursor::Default); break;
    case 10: SetTBSelect1(); cursor(EditorCursor::Default); break;
    case 13: case 14: captionMode = code; break;
    case 15: rasterPaint_ = true; selectObjects_ = false; break;
    case 16: case 17: case 18: case 19: case 20: case 21:
        SetTBSelect();
        drawTool_ = code;
        SetTBVectorObject();
        break;
    case 22: split_ = true; SetTBDiv(); break;
    case 23: case 24: floodFill_ = code; selectObjects_ = false; break;
    case 25: commLine_ = true; SetTBCommLine(); break;
    case 28: event(28); break;
    default: break; // 3, 8, 11 and 12 belong to the background tools and the view
    }
}

void MapEditor::clearPending()
{
    rasterPaint_ = false;
    drawTool_ = 0;
    split_ = false;
    floodFill_ = 0;
    addRaster_ = addPicture_ = placeBackgroundPending = addLibraryMark_ = addStateMark_ = false;
}

void MapEditor::SetTBSelect()
{
    selectObjects_ = true;
    clearPending();
    toolPoint_ = {-1, -1};
    if (building_) endConstruction();
    event(9);
}

void MapEditor::SetTBSelect1()
{
    selectComms_ = true;
    newDevice_ = placeSourceComm_ = commLine_ = false;
    toolPoint_ = {-1, -1};
    if (!newComm_) return;
    if (newComm_->get_NodesCount() < 2) {
        if (TMapComms *comms = newComm_->layer()) {
            int hint = 0;
            const int index = comms->IndexOf(newComm_.get(), hint);
            if (index >= 0) comms->Delete(index);
            if (PropertyEditor) PropertyEditor->set_CommLayer(comms);
        }
    }
    newComm_.reset();
    event(9);
}

void MapEditor::SetTBCommLine()
{
    selectComms_ = false;
    TMapComms *comms = commLayer();
    if (!comms) {
        SetTBSelect1();
        return;
    }
    TMapComm *comm = comms->get_CommObject(comms->Add());
    newComm_ = hold(comm);
    TMapComm *src = srcComm_.get();
    if (!src || !src->isLine()) {
        comm->set_Color(currentColor);
        return;
    }
    editcopy::CopyByStream(*src, *comm);
    while (comm->get_NodesCount() > 0) comm->DeleteNode(comm->get_NodesCount() - 1);
    if (src->get_FillMarkIndex() != -1) {
        TMapPage *p = page();
        if (p && p->document())
            comm->set_FillMarkIndex(editcopy::MapCommMarkByGuid(*source_, src->get_FillMarkIndex(), *p->document()));
    }
}

void MapEditor::SetSrcObject(int pageIndex, int layerIndex, int index)
{
    TMapPage *p = source_->pages()->get_Page(pageIndex);
    TMapObjects *objects = p ? p->get_Layer(layerIndex) : nullptr;
    srcObject_ = hold(objects ? objects->get_MapObject(index) : nullptr);
    if (!srcObject_) SetTBSelect();
}

void MapEditor::SetSrcComm(int pageIndex, int level, int index)
{
    TMapPage *p = source_->pages()->get_Page(pageIndex);
    TMapComms *comms = p ? p->commLevels()->get_Layer(level) : nullptr;
    srcComm_ = hold(comms ? comms->get_CommObject(index) : nullptr);
    if (!srcComm_) SetTBSelect1();
}

void MapEditor::MouseWheel(int delta)
{
    if (ReadOnly || captionMode != MoveCaption) return;
    TMapObjects *objects = layer();
    if (!objects) return;
    if (const std::vector<TMapObject *> selected = objects->selection(); !selected.empty())
        selected.front()->setCaptionAngle(selected.front()->captionAngle + delta / 10);
    paint();
}

// ---- Mouse-down ----------------------------------------------------------------------------

void MapEditor::FormMouseDown(TMouseButton, TShiftState shift, int x, int y)
{
    if (ReadOnly) return;
    lastX_ = x;
    lastY_ = y;
    TMapPage *p = page();
    if (!p || p->get_LayerCount() == 0) return;
    TMapObject *under = p->ObjectAt(x, y);
    const bool left = shift.has(TShiftState::ssLeft);
    const bool onLayer = layer() != nullptr;

    if (placeBackgroundPending) {
        if (left && host_.placeBackground) host_.placeBackground(x, y);
        paint();
        return;
    }
    if (addRaster_) {
        if (left && onLayer) placeRaster(x, y);
    } else if (addPicture_) {
        if (left && onLayer) placePicture(x, y);
    } else if (addLibraryMark_) {
        if (left && onLayer) placeLibraryMark(x, y);
    } else if (addStateMark_) {
        if (left && onLayer) placeStateMark(x, y);
    } else {
        const int t = tab();
        const int px = snapToGrid ? truncToGrid(x) : x;
        const int py = snapToGrid ? truncToGrid(y) : y;
        if (t == 1 && newDevice_) {
            placeDevice(px, py);
        } else if (t == 1 && placeSourceComm_) {
            placeSourceComm(x, y);
        } else if (t == 0 && selectObjects_ && left) {
            if (onLayer) selectionStep(shift, under, x, y);
        } else if (t == 0 && selectObjects_ && shift.has(TShiftState::ssRight)) {
            rightClicked_ = hold(under && under->selected() ? under : nullptr);
        } else if (t == 1 && selectComms_) {
            commSelectionStep(shift, x, y);
        } else if (left && onLayer && rasterPaint_) {
            rasterPaintClick(x, y);
        } else if (left && onLayer && floodFill_) {
            floodFillClick(x, y);
        } else if (left && onLayer && drawTool_) {
            drawingStep(x, y);
        } else if (left && onLayer && split_) {
            splitStep(x, y);
        } else if (left && commLine_ && newComm_) {
            toolPoint_ = {x, y};
            newComm_->AddNode(px, py);
        }
    }
    paint();
}

TMapObject *MapEditor::appendObject(int type)
{
    TMapObjects *objects = layer();
    const int index = type == TMapObject::Raster ? objects->AddRasterObject() : objects->Add(type);
    return objects->get_MapObject(index);
}

void MapEditor::newObjectColours(TMapObject &object) const
{
    object.set_Color(currentColor);
    object.set_CaptionColor(currentCaptionColor);
}

void MapEditor::placeRaster(int x, int y)
{
    TMapObject *raster = appendObject(TMapObject::Raster);
    raster->AllocRaster(65, 65);
    raster->SetPosition(x, y);
    raster->setSelected(true);
    newObjectColours(*raster);
    paint();
    cursor(EditorCursor::Default);
    addRaster_ = false;
    event(1);
}

void MapEditor::placePicture(int x, int y)
{
    const QString name = host_.choosePicture ? host_.choosePicture() : QString();
    if (name.isEmpty()) return; // cancelled: the mode stays
    cursor(EditorCursor::Default);
    addPicture_ = false;
    std::string error;
    const QImage picture = readPicture(name, error);
    if (picture.isNull()) {
        ShowMessage(cp1251::fromUtf8("Не удалось прочитать рисунок: ") + error);
        paint();
        return;
    }
    TMapObject *raster = appendObject(TMapObject::Raster);
    if (raster->AllocRaster(picture.width(), picture.height()) != 0) {
        layer()->Delete(layer()->IndexOf(raster));
        ShowMessage(cp1251::fromUtf8("Рисунок слишком велик"));
        paint();
        return;
    }
    raster->SetPosition(x, y);
    raster->setSelected(true);
    newObjectColours(*raster);
    const QRgb ground = picture.pixel(picture.width() - 1, picture.height() - 1) & 0xFFFFFF;
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px)
            if ((picture.pixel(px, py) & 0xFFFFFF) != ground) raster->SetPixel(px, py, true);
    event(2);
    paint();
}

void MapEditor::placeLibraryMark(int x, int y)
{
    TMapPage *p = page();
    const TMapObjects *library = p->document() ? p->document()->mapMarks() : nullptr;
    if (!library || libraryMarkIndex < 0 || libraryMarkIndex >= library->get_Count()) return;
    TMapObject *mark = appendObject(TMapObject::LibraryMark);
    mark->SetPosition(x, y);
    mark->set_MarkIndex(libraryMarkIndex);
    newObjectColours(*mark);
    cursor(EditorCursor::Default);
    addLibraryMark_ = false;
    event(4);
    paint();
}

void MapEditor::placeStateMark(int x, int y)
{
    // Held across the modal marks list, during which its layer, page or document may go.
    const ComPtr<TMapObject> mark = hold(appendObject(TMapObject::MultiState));
    mark->SetPosition(x, y);
    const int chosen = host_.chooseMark ? host_.chooseMark(mark->stateMarks(), 0) : -1;
    mark->set_Color((currentColor & 0xFFFFFF) | (std::uint32_t(chosen) << 24));
    mark->set_CaptionColor(currentCaptionColor);
    cursor(EditorCursor::Default);
    addStateMark_ = false;
    event(7);
    paint();
}

void MapEditor::placeDevice(int x, int y)
{
    cursor(EditorCursor::Default);
    selectComms_ = true;
    event(10);
    if (TMapComms *comms = commLayer()) {
        TMapComm *device = comms->get_CommObject(comms->Add());
        device->AddNode(x, y);
        if (host_.editComm) host_.editComm(device);
    }
    SetTBSelect1();
}

void MapEditor::placeSourceComm(int x, int y)
{
    cursor(EditorCursor::Default);
    TMapComms *comms = commLayer();
    TMapPage *p = page();
    if (srcComm_ && comms && p->document()) {
        TMapComm *copy = comms->get_CommObject(comms->Add());
        editcopy::CopyByStream(*srcComm_, *copy);
        TMapCommStatus *states = copy->states();
        for (int i = 0; i < states->get_Count(); ++i) {
            const int mark = states->GetMarkIndex(i);
            if (mark >= 0) states->SetMarkIndex(i, editcopy::MapCommMarkByGuid(*source_, mark, *p->document()));
        }
        const int state = states->get_CurrentState();
        if (state >= 0) states->ApplyState(state);
        copy->UpdateBounds();
        copy->Move(x - copy->x(), y - copy->y(), false);
        event(27);
    }
    selectComms_ = true;
    event(10);
}

void MapEditor::takeColours(std::uint32_t color, std::uint32_t captionColor)
{
    currentColor = color;
    currentCaptionColor = captionColor;
}

void MapEditor::deselectObjects(TMapObjects &objects, const TMapObject *keep)
{
    // From the top down, so that a deletion leaves the places of those still to come.
    const std::vector<TMapObject *> selected = objects.selection();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        TMapObject *o = *it;
        if (o != keep && !o->HasContent()) objects.Delete(o->slot());
        else o->setSelected(false);
    }
}

void MapEditor::selectionStep(TShiftState shift, TMapObject *under, int x, int y)
{
    TMapPage *p = page();
    if (srcObject_ && srcObject_->type() != TMapObject::Polyline) {
        placeSourceObject(x, y);
        return;
    }
    if (dragKind_ == DragResize) {
        dragged_ = hold(under);
        return;
    }
    if (dragKind_ == DragVertex) {
        dragged_ = hold(p->VertexAt(x, y, dragIndex_));
        return;
    }
    if (!shift.has(TShiftState::ssShift)) {
        deselectObjects(*layer(), under);
        p->SelectionFrame = {};
        p->FrameArmed = true;
    }
    if (PropertyEditor) PropertyEditor->set_MapPage(p);
    if (under) {
        under->setSelected(true);
        dragged_ = hold(under);
        takeColours(under->get_Color(), under->get_CaptionColor());
        if (PropertyEditor) PropertyEditor->set_MapObject(under);
    } else {
        p->SelectionFrame = {x, y, x, y};
    }
}

void MapEditor::placeSourceObject(int x, int y)
{
    TMapDocument *document = page()->document();
    TMapObject &src = *srcObject_;
    TMapObject *copy = nullptr;
    if (src.type() == TMapObject::LibraryMark) {
        const int mark = document ? editcopy::MapMarkByGuid(*source_, src.markIndex(), *document) : -1;
        copy = appendObject(TMapObject::LibraryMark);
        editcopy::CopyByStream(src, *copy);
        copy->set_MarkIndex(mark);
    } else {
        copy = appendObject(src.type());
        editcopy::CopyByStream(src, *copy);
    }
    copy->SetPosition(x, y);
    event(26);
}

void MapEditor::commSelectionStep(TShiftState shift, int x, int y)
{
    TMapPage *p = page();
    TMapComms *comms = commLayer();
    const bool left = shift.has(TShiftState::ssLeft);
    if (!shift.has(TShiftState::ssShift) && left) {
        if (comms && !onSelectedNode(*comms, x, y)) {
            comms->selectedComms().clear();
            const std::vector<TMapComm *> empty = comms->CommsWithoutNodes();
            for (auto it = empty.rbegin(); it != empty.rend(); ++it) comms->Delete((*it)->slot());
            if (PropertyEditor) PropertyEditor->set_CommLayer(comms);
        }
        p->SelectionFrame = {};
        p->FrameArmed = true;
    }
    if (dragKind_ == DragComms && comms) {
        if (TMapComm *c = comms->CommAt(x, y)) {
            c->setSelected(true);
            movedComm_ = hold(c);
            revisionAtPress_ = revisionOf(*p);
            takeColours(c->get_Color(), c->get_CaptionStyle().color);
            if (PropertyEditor) PropertyEditor->set_MapComm(c);
        }
    } else if (dragKind_ == DragNode && comms) {
        if (TMapComm *c = comms->CommWithNodeAt(x, y)) {
            nodeComm_ = hold(c);
            dragIndex_ = c->NodeAt(x, y);
            c->setSelected(true);
            if (PropertyEditor) PropertyEditor->set_MapComm(c);
        }
    } else if (left) {
        p->SelectionFrame = {x, y, x, y};
    }
}

// ---- Mouse-move ----------------------------------------------------------------------------

void MapEditor::FormMouseMove(TShiftState shift, int x, int y)
{
    if (ReadOnly || !page() || placesOnClick()) return;
    const bool left = shift.has(TShiftState::ssLeft);
    if (rasterPaint_ && left) {
        rasterPaintMove(x, y);
        return;
    }
    if (rasterPaint_ || drawTool_ || split_) {
        followMouse(x, y);
        return;
    }
    if (left && selectObjects_) {
        dragStep(shift, x, y);
        return;
    }
    hover(x, y);
}

void MapEditor::dragStep(TShiftState shift, int x, int y)
{
    TMapPage *p = page();
    const int dx = x - lastX_;
    const int dy = y - lastY_;
    if (dragged_) {
        TMapObject &o = *dragged_;
        if (dragKind_ == DragResize) {
            if (o.selected() && o.type() == TMapObject::Raster) o.ResizeRaster(o.width() + dx, o.height() + dy);
        } else if (dragKind_ == DragMove) {
            if (captionMode == MoveObjects) {
                if (TMapObjects *objects = layer())
                    for (TMapObject *s : objects->selection()) s->Move(dx, dy);
            } else {
                o.setCaptionOffset(o.captionDx + dx, o.captionDy + dy);
            }
        } else if (dragKind_ == DragVertex) {
            dragVertex(shift, dx, dy);
        }
    } else if (nodeComm_ && nodeComm_->isLine()) {
        dragNode(shift, dx, dy);
    } else if (movedComm_) {
        if (TMapComms *comms = commLayer())
            TMapComm::MoveTogether(comms->selection(), dx, dy, dragLinkedNodes && !shift.has(TShiftState::ssShift));
    } else if (p->FrameArmed) {
        p->SelectionFrame.right = x;
        p->SelectionFrame.bottom = y;
    }
    if (dx != 0) lastX_ = x;
    if (dy != 0) lastY_ = y;
    paint();
}

void MapEditor::dragVertex(TShiftState shift, int dx, int dy)
{
    TMapObject &o = *dragged_;
    int vx = 0;
    int vy = 0;
    if (!o.GetTopCoord(dragIndex_, vx, vy)) return;
    const TMapObject::Vertex v{vx + dx, vy + dy};
    if (shift.has(TShiftState::ssShift) && insertAllowed_) {
        // The copy is dragged on; the vertex it was made from stays.
        o.InsertTop(dragIndex_, v.x, v.y);
        insertAllowed_ = false;
        return;
    }
    o.SetTopCoord(dragIndex_, v.x, v.y);
    const auto tops = o.vertices();
    const bool ontoPrevious = dragIndex_ > 0 && tops[dragIndex_ - 1] == v;
    const bool ontoNext = dragIndex_ + 1 < int(tops.size()) && tops[dragIndex_ + 1] == v;
    if (ontoPrevious || ontoNext) {
        o.DeleteTop(dragIndex_);
        dragIndex_ = -1;
        dragKind_ = DragNothing;
    }
}

void MapEditor::dragNode(TShiftState shift, int dx, int dy)
{
    TMapComm &c = *nodeComm_;
    if (dragIndex_ < 0 || dragIndex_ >= c.get_NodesCount()) return;
    int nx = 0;
    int ny = 0;
    c.GetNodeCoord(dragIndex_, nx, ny);
    nx += dx;
    ny += dy;
    if (shift.has(TShiftState::ssShift) && insertAllowed_) {
        // Just off the node it was made from, so the two do not link up.
        c.InsertNode(dragIndex_, nx + 1, ny + 1);
        insertAllowed_ = false;
        return;
    }
    c.SetNodeCoord(dragIndex_, nx, ny);
}

void MapEditor::hover(int x, int y)
{
    TMapPage *p = page();
    if (tab() == 1) {
        TMapComms *comms = commLayer();
        if (comms && onSelectedNode(*comms, x, y)) {
            cursor(EditorCursor::MoveNode);
            dragKind_ = DragNode;
        } else if (comms && comms->CommAt(x, y)) {
            cursor(EditorCursor::SizeAll);
            dragKind_ = DragComms;
        } else {
            cursor(EditorCursor::Default);
            dragKind_ = DragNothing;
        }
        return;
    }
    const TMapObject *under = p->ObjectAt(x, y);
    cursor(under ? EditorCursor::SizeAll : EditorCursor::Default);
    dragKind_ = under ? DragMove : DragNothing;
    if (selectObjects_ && under && under->type() == TMapObject::Raster) {
        if (x == under->x() + under->width() - 1 || y == under->y() + under->height() - 1) {
            cursor(EditorCursor::Resize);
            dragKind_ = DragResize;
        }
        return;
    }
    int vertex = 0;
    if (selectObjects_ && p->VertexAt(x, y, vertex)) {
        cursor(EditorCursor::MoveNode);
        dragKind_ = DragVertex;
    }
}

// ---- Mouse-up ------------------------------------------------------------------------------

void MapEditor::FormMouseUp(TMouseButton button, TShiftState shift, int, int)
{
    // Held: the dialogs below run event loops, in which the document may be replaced.
    const ComPtr<TMapPage> p(page());
    if (ReadOnly || !p) return;
    if (TileBackground && host_.reloadTiles) host_.reloadTiles();
    if (p->FrameArmed) {
        // The frame stays drawn, now with its handles, until the next click clears it.
        p->FrameArmed = false;
        MapRect &f = p->SelectionFrame;
        // A frame without area (a click) is never drawn and has nothing inside it: the view
        // the press painted stays.
        const bool drawn = f.left != f.right && f.top != f.bottom;
        if (f.left > f.right) std::swap(f.left, f.right);
        if (f.top > f.bottom) std::swap(f.top, f.bottom);
        if (drawn) {
            selectInsideFrame();
            paint();
        }
    }
    if (nodeComm_ && nodeComm_->isLine() && dragIndex_ >= 0 && dragIndex_ < nodeComm_->get_NodesCount()) {
        if (button == TMouseButton::mbLeft && snapToGrid) {
            int nx = 0;
            int ny = 0;
            nodeComm_->GetNodeCoord(dragIndex_, nx, ny);
            if (nx != truncToGrid(nx) || ny != truncToGrid(ny)) {
                nodeComm_->SetNodeCoord(dragIndex_, truncToGrid(nx), truncToGrid(ny));
                paint();
            }
        } else if (button == TMouseButton::mbRight && host_.editNode) {
            host_.editNode(nodeComm_.get(), dragIndex_);
        }
    }
    if (movedComm_) {
        TMapComms *comms = commLayer();
        if (snapToGrid && comms) {
            snapMovedComms(*comms, dragLinkedNodes && !shift.has(TShiftState::ssShift));
            paint();
        }
        if (!movedComm_->isLine()) {
            if (button == TMouseButton::mbRight && host_.editComm) host_.editComm(movedComm_.get());
            if (revisionOf(*p) != revisionAtPress_) p->commLevels()->BuildModel();
        }
    }
    // Held across the modal marks list: a replaced document lets go of the member meanwhile.
    if (const ComPtr<TMapObject> mark = rightClicked_; mark && mark->type() == TMapObject::MultiState && host_.chooseMark) {
        const int chosen = host_.chooseMark(mark->stateMarks(), mark->currentState());
        if (chosen >= 0) {
            mark->set_Color((mark->get_Color() & 0xFFFFFF) | (std::uint32_t(chosen) << 24));
            paint();  // the map shows the state chosen
        }
    }
    dragged_.reset();
    rightClicked_.reset();
    movedComm_.reset();
    nodeComm_.reset();
    insertAllowed_ = true;
}

void MapEditor::snapMovedComms(TMapComms &comms, bool drag)
{
    std::vector<TMapComm *> selected = comms.selection();
    std::erase_if(selected, [](const TMapComm *c) { return c->get_NodesCount() == 0; });
    // Comms joined by links move as one when linked nodes are dragged: by the step of the
    // first of them, so that every node moves once and the joints hold.
    std::vector<std::size_t> group(selected.size());
    std::iota(group.begin(), group.end(), std::size_t(0));
    const auto root = [&group](std::size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    if (drag)
        for (std::size_t i = 0; i < selected.size(); ++i) {
            TMapCommLevels *levels = selected[i]->levels();
            if (!levels) continue;
            for (int n = 0; n < selected[i]->get_NodesCount(); ++n)
                for (const TMapCommLink &link : selected[i]->get_Node(n)->links()) {
                    const TMapCommNode *linked = levels->resolve(link);
                    const auto j = linked ? std::find(selected.begin(), selected.end(), linked->comm()) - selected.begin()
                                          : std::ptrdiff_t(selected.size());
                    if (j < std::ptrdiff_t(selected.size())) {
                        const std::size_t a = root(i), b = root(std::size_t(j));
                        group[std::max(a, b)] = std::min(a, b);
                    }
                }
        }
    std::vector<TMapComm::CommMove> moves;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        int x0 = 0;
        int y0 = 0;
        selected[root(i)]->GetNodeCoord(0, x0, y0);
        const int dx = floorToGrid(x0) - x0;
        const int dy = floorToGrid(y0) - y0;
        if (dx != 0 || dy != 0) moves.push_back({selected[i], dx, dy});
    }
    TMapComm::MoveEach(moves, drag);
}

void MapEditor::selectInsideFrame()
{
    TMapPage *p = page();
    const MapRect f = p->SelectionFrame;
    const auto inside = [&f](std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
        return f.left < x && f.top < y && x + w < f.right && y + h < f.bottom;
    };
    // Only what meets the frame can lie inside it: the layers' grids give those.
    const MapBox box{f.left, f.top, f.right, f.bottom};
    if (tab() == 0) {
        if (TMapObjects *objects = layer())
            for (TMapObject *o : objects->ObjectsMeeting(box))
                if (inside(o->x(), o->y(), o->width(), o->height())) o->setSelected(true);
    } else if (TMapComms *comms = commLayer()) {
        for (TMapComm *c : comms->CommsMeeting(box))
            if (inside(c->x(), c->y(), c->width(), c->height())) c->setSelected(true);
    }
}
