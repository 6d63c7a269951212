// What the map dialogs' windows share (the marks list, the vector-mark editor, the comm
// editor) besides their dialog border (vcl::DialogBorder): a place in the middle of the screen.
#pragma once

#include <Qt>

class QWidget;

// Moves the window to the centre of its parent's screen (the primary screen without one).
void CentreOnScreen(QWidget &window);
