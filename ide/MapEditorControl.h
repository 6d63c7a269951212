// The map page's control as the environment uses it: the map view control, which owns the
// edited document, loads it by file name and paints it, plus the editor modes of the map
// page's tool bar. The editing modes belong to the map editor control; until it is part of
// the program they are remembered here and change nothing on the map.
#pragma once

#include "mapctl/TKivStrada.h"

#include <functional>

class MapEditorControl : public TKivStrada {
public:
    explicit MapEditorControl(QWidget *owner = nullptr) : TKivStrada(owner) {}

    void SetMode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }
    bool TileBackground() const { return tileBackground_; }
    void MouseWheel(int /*delta*/) {}
    // Editor events (28 background picture changed, 29 tile background changed).
    std::function<void(int code)> OnEditorEvent;

private:
    int mode_ = 11;
    bool tileBackground_ = false;
};
