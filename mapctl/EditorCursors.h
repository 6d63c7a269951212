// The map editor's own cursors, drawn in code: small black-on-white pictures with the hot
// spot where the tool acts.
#pragma once

#include "mapctl/MapEditor.h"

#include <QCursor>

QCursor EditorCursorShape(EditorCursor cursor);
