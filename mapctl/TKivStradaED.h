// The map editor control: a map view that edits the document it shows. The editing logic
// is MapEditor's; the control feeds it the view's mouse events in map points, shows its
// cursors and reports what happened through OnEditorEvent.
#pragma once

#include "mapctl/MapEditor.h"
#include "mapctl/TKivStrada.h"

#include <functional>
#include <memory>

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
    // Dialogs the host attaches: the marks list (the chosen index, -1 when cancelled) and
    // the comm editor. Unset, their steps are skipped.
    std::function<int(TMapMarks *marks, int index)> chooseMark;
    std::function<void(TMapComm *comm)> editComm;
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
    void showCursor(EditorCursor cursor);

    EditorCursor cursor_ = EditorCursor::Default;
    std::unique_ptr<TNodeEdit> nodeEdit_;
    MapEditor editor_;
};
