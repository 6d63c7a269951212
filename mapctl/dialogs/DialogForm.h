// What the map dialogs' windows share (the marks list, the vector-mark editor, the comm
// editor): a fixed single border with only the system menu and the close button, and a
// place in the middle of the screen.
#pragma once

#include <Qt>

class QWidget;

// The window flags of such a dialog.
Qt::WindowFlags FixedDialogFlags();
// Moves the window to the centre of its parent's screen (the primary screen without one).
void CentreOnScreen(QWidget &window);
