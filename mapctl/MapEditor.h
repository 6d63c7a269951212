// The editing logic of the map editor control, without a window: the tool state chosen by
// numeric modes, and the mouse-downs, drags and mouse-ups (in map points) that edit the
// map objects, comms and nodes of the current page. The control owns one and forwards its
// mouse events; everything it needs from its host (the page, the layers editor's tab,
// painting, cursors, events, dialogs and tool windows) comes through `MapEditorHost`.
#pragma once

#include "mapctl/MapInput.h"
#include "platform/com/ComPtr.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>

class TMapComm;
class TMapComms;
class TMapDocument;
class TMapMarks;
class TMapObject;
class TMapObjects;
class TMapPage;

// The cursors the editor asks for; the host draws them.
enum class EditorCursor : int {
    Default = 0,
    AddMark = 1,
    AddBgImage = 2,
    AddObject = 3,
    MoveNode = 4,
    Resize = 5,
    Edit = 6,
    AddMark1 = 7,
    DivObject = 8,
    SizeAll = -21,
};

// The property editor as the editor tells it what is selected.
class MapPropertyView {
public:
    virtual ~MapPropertyView() = default;
    virtual void set_MapPage(TMapPage *page) = 0;
    virtual void set_MapObject(TMapObject *object) = 0;
    virtual void set_CommLayer(TMapComms *layer) = 0;
    virtual void set_MapComm(TMapComm *comm) = 0;
};

// Any property editor with these four setters, such as the property inspector's.
template <class Editor>
class PropertyViewOf final : public MapPropertyView {
public:
    explicit PropertyViewOf(Editor &editor) : editor_(editor) {}
    void set_MapPage(TMapPage *page) override { editor_.set_MapPage(page); }
    void set_MapObject(TMapObject *object) override { editor_.set_MapObject(object); }
    void set_CommLayer(TMapComms *layer) override { editor_.set_CommLayer(layer); }
    void set_MapComm(TMapComm *comm) override { editor_.set_MapComm(comm); }

private:
    Editor &editor_;
};

struct MapEditorHost {
    std::function<TMapPage *()> currentPage;
    // The layers editor's active tab: 0 map layers, 1 comm layers.
    std::function<int()> activeTab;
    std::function<void()> paint;
    std::function<void(EditorCursor)> setCursor;
    std::function<void(int event)> editorEvent;
    // The name of a picture file the user picked, or empty when cancelled.
    std::function<QString()> choosePicture;
    // The marks list on `marks` with `index` selected: the chosen index, -1 when cancelled.
    std::function<int(TMapMarks *marks, int index)> chooseMark;
    // The comm editor dialog on a comm, run in place.
    std::function<void(TMapComm *comm)> editComm;
    // The node editor for a comm's node, at the mouse's screen position.
    std::function<void(TMapComm *comm, int node)> editNode;
    // Background picture placement and tile reloading belong to the background tools.
    std::function<void(int x, int y)> placeBackground;
    std::function<void()> reloadTiles;
};

class MapEditor {
public:
    enum DragKind { DragNothing = 0, DragResize = 1, DragMove = 2, DragNode = 3, DragVertex = 4, DragComms = 5 };
    // What dragging does with the left button.
    enum CaptionMode { MoveObjects = 13, MoveCaption = 14 };

    explicit MapEditor(MapEditorHost host);
    ~MapEditor();
    MapEditor(const MapEditor &) = delete;
    MapEditor &operator=(const MapEditor &) = delete;

    // ---- Options ----
    bool ReadOnly = false;
    bool dragLinkedNodes = true;
    bool snapToGrid = false;
    bool attractToVertices = false;
    bool angleCaption = false;
    std::uint8_t rasterPenValue = 1;
    int libraryMarkIndex = -1;
    int captionMode = MoveObjects;
    bool TileBackground = false;
    std::uint32_t currentColor = 0xFFFFFF;
    std::uint32_t currentCaptionColor = 0xFFFFFF;
    MapPropertyView *PropertyEditor = nullptr;
    // Set by the background tools while a loaded picture waits for its click.
    bool placeBackgroundPending = false;

    // ---- Modes and tools ----
    void SetMode(int code);
    void SetTBSelect();
    void SetTBSelect1();
    void SetTBVectorObject();
    void SetTBDiv();
    void SetTBCommLine();
    void MouseWheel(int delta);

    // ---- Templates ----
    TMapDocument *sourceDocument() const { return source_; }
    void SetSrcObject(int page, int layer, int index);
    void SetSrcComm(int page, int level, int index);
    TMapObject *sourceObject() const { return srcObject_.get(); }
    TMapComm *sourceComm() const { return srcComm_.get(); }

    // ---- Mouse, in map points ----
    void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void FormMouseMove(TShiftState shift, int x, int y);
    void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y);

    // The document was replaced or reloaded: every element held from it is let go.
    void documentChanged();
    // A layer was hidden, moved or deleted: an element the property editor shows may be
    // out of reach, so it shows the page instead.
    void layersChanged() const { objectsDeleted(); }

    // ---- State, for the control and its tests ----
    bool selectObjects() const { return selectObjects_; }
    bool selectComms() const { return selectComms_; }
    bool drawingToolOn() const { return drawTool_ != 0; }
    int drawingTool() const { return drawTool_; }
    bool splitOn() const { return split_; }
    bool rasterPaintOn() const { return rasterPaint_; }
    int floodFill() const { return floodFill_; }
    int dragKind() const { return dragKind_; }
    QPoint toolPoint() const { return toolPoint_; }
    TMapObject *objectInConstruction() const { return building_.get(); }
    TMapComm *commLineInConstruction() const { return newComm_.get(); }
    // Which single-shot action waits for its click: the mode code, 0 when none.
    int pendingAction() const;

private:
    TMapPage *page() const;
    TMapObjects *layer() const;
    TMapComms *commLayer() const;
    int tab() const;
    void paint() const;
    void cursor(EditorCursor c) const;
    void event(int code) const;
    // A single-shot placement waits for its click: the mouse moves do nothing meanwhile.
    bool placesOnClick() const;
    void clearPending();

    // Mouse-down steps.
    void placeRaster(int x, int y);
    void placePicture(int x, int y);
    void placeLibraryMark(int x, int y);
    void placeStateMark(int x, int y);
    void placeDevice(int x, int y);
    void placeSourceComm(int x, int y);
    void selectionStep(TShiftState shift, TMapObject *under, int x, int y);
    void commSelectionStep(TShiftState shift, int x, int y);
    void placeSourceObject(int x, int y);
    // Deselects the selected objects of the layer, deleting those without content (but not
    // `keep`, the object under the mouse).
    void deselectObjects(TMapObjects &objects, const TMapObject *keep);
    void takeColours(std::uint32_t color, std::uint32_t captionColor);
    void newObjectColours(TMapObject &object) const;
    TMapObject *appendObject(int type);

    // Drags.
    void dragStep(TShiftState shift, int x, int y);
    void dragVertex(TShiftState shift, int dx, int dy);
    void dragNode(TShiftState shift, int dx, int dy);
    void hover(int x, int y);
    void selectInsideFrame();
    // The grid step after a comm move: every selected comm whose node 0 is off the grid
    // goes onto it.
    void snapMovedComms(TMapComms &comms, bool drag);

    // Drawing tools (DrawingTools.cpp).
    void drawingStep(int x, int y);
    void drawOnRaster(TMapObject &raster, int x, int y);
    void startShape(int x, int y);
    void continueShape(int x, int y);
    void splitStep(int x, int y);
    void rasterPaintClick(int x, int y);
    void rasterPaintMove(int x, int y);
    void floodFillClick(int x, int y);
    void followMouse(int x, int y);
    void endConstruction();
    void deleteEmptyObjects();
    // The property editor may show a deleted object: it goes back to the page.
    void objectsDeleted() const;
    bool sourceIsPolyline() const;

    MapEditorHost host_;
    int lastX_ = 0;
    int lastY_ = 0;
    bool addRaster_ = false;
    bool addPicture_ = false;
    bool addLibraryMark_ = false;
    bool newDevice_ = false;
    bool placeSourceComm_ = false;
    bool addStateMark_ = false;
    bool commLine_ = false;
    bool selectObjects_ = true;
    bool selectComms_ = true;
    bool rasterPaint_ = false;
    int drawTool_ = 0; // the mode code 16..21, 0 for none
    bool split_ = false;
    int floodFill_ = 0; // 23 or 24, 0 for none
    TMapDocument *source_;
    ComPtr<TMapObject> srcObject_;
    ComPtr<TMapComm> srcComm_;
    QPoint toolPoint_{-1, -1};
    int dragKind_ = DragNothing;
    int dragIndex_ = 0; // the dragged node or vertex
    bool insertAllowed_ = false;
    ComPtr<TMapComm> nodeComm_;
    ComPtr<TMapComm> movedComm_;
    // The document's revision once the press took the device: the network's state is
    // worked out again on release only when something changed since.
    std::uint64_t revisionAtPress_ = 0;
    ComPtr<TMapComm> newComm_;
    ComPtr<TMapObject> dragged_;
    ComPtr<TMapObject> rightClicked_;
    ComPtr<TMapObject> building_;
};
