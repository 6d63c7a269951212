// The map page's control as the environment uses it: the map editor control, which owns the
// edited document, loads it by file name, paints it and edits it, plus the last mode the map
// page's tool bar chose, which the tool bar's check marks follow.
#pragma once

#include "mapctl/TKivStradaED.h"

class MapEditorControl : public TKivStradaED {
public:
    explicit MapEditorControl(QWidget *owner = nullptr) : TKivStradaED(owner) {}

    void SetMode(int mode)
    {
        mode_ = mode;
        TKivStradaED::SetMode(mode);
    }
    int mode() const { return mode_; }
    bool TileBackground() const { return editor().TileBackground; }

private:
    int mode_ = 11;
};
