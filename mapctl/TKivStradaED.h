// The map editor control: a map view that edits the document it shows. The editing logic
// is MapEditor's; the control feeds it the view's mouse events in map points, shows its
// cursors and reports what happened through OnEditorEvent.
#pragma once

#include "dialogs/TKivDialogs.h"
#include "mapctl/MapEditor.h"
#include "mapctl/TKivStrada.h"

#include <functional>
#include <memory>

class TMarksList;
class TNodeEdit;

class TKivStradaED : public TKivStrada {
public:
    explicit TKivStradaED(QWidget *owner = nullptr);
    ~TKivStradaED() override;

    MapEditor &editor() { return editor_; }
    const MapEditor &editor() const { return editor_; }

    // Sender and the event code.
    std::function<void(TKivStradaED *sender, int event)> OnEditorEvent;

    // The picture dialog of mode 2; a file dialog unless replaced.
    std::function<QString()> choosePicture;
    // The comm editor the host attaches; unset, its steps are skipped.
    std::function<void(TMapComm *comm)> editComm;
    // A marks list for a multi-state object's own collection, and one for the document's
    // comm-mark library with this control's three mark hooks installed.
    std::unique_ptr<TMarksList> NewMarksList();
    std::unique_ptr<TMarksList> NewCommMarksList();
    // The hooks of a marks list on the comm-mark library: the indices of every comm of the
    // document follow the change, and a mark still in use is not deleted. On any other
    // collection, whose indices no comm keeps, they allow the change and do nothing.
    void BeforeInsertMark(TMapMarks *sender, int index, bool *allow);
    void BeforeDeleteMark(TMapMarks *sender, int index, bool *allow);
    void BeforeMoveMark(TMapMarks *sender, int from, int to, bool *allow);
    // The dialog service of the control's warnings; the marks lists it makes use the same
    // dialog library.
    TKivDialogs &dialogs() { return dialogs_; }
    // The node editor that a right-button release on a dragged node opens.
    TNodeEdit &nodeEditor() { return *nodeEdit_; }
    // The background tools: mode 3 loads a picture to place, mode 8 switches the tile
    // background; the placement click and the tile reload after each mouse-up.
    std::function<void()> LoadBGImage;
    std::function<void()> SetGoogleImage;
    std::function<void(int x, int y)> placeBackground;
    std::function<void()> reloadTiles;

    void SetMode(int code);
    void SetActivePage(int index);
    void SetSrcObject(int page, int layer, int index) { editor_.SetSrcObject(page, layer, index); }
    void SetSrcComm(int page, int level, int index) { editor_.SetSrcComm(page, level, index); }
    void SetTBSelect() { editor_.SetTBSelect(); }
    void SetTBSelect1() { editor_.SetTBSelect1(); }
    void MouseWheel(int delta) { editor_.MouseWheel(delta); }
    void LayerInspectorEvent(TKivStrada *sender, int tab);

    bool get_ReadOnly() const { return editor_.ReadOnly; }
    void set_ReadOnly(bool readOnly) { editor_.ReadOnly = readOnly; }
    // The cursor the editor asked for last.
    EditorCursor editorCursor() const { return cursor_; }

protected:
    void documentChanged() override;

private:
    MapEditorHost makeHost();
    bool isCommMarkLibrary(const TMapMarks *marks) const;
    void showCursor(EditorCursor cursor);

    EditorCursor cursor_ = EditorCursor::Default;
    TKivDialogs dialogs_;
    std::unique_ptr<TNodeEdit> nodeEdit_;
    MapEditor editor_;
};
