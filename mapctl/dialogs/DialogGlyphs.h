// The small pictures of the program's dialog buttons and menu items, drawn in code: 16 x 16
// glyphs for the marks list's and the comm editor's menus, the tool buttons of the mark
// and comm editors, and the clipboard commands of the code editor's menu.
#pragma once

#include <QIcon>

namespace glyphs {

// The marks list's menu: a new page, two pages, a red cross.
QIcon newItem();
QIcon duplicate();
QIcon remove();

// Zoom out and in: a magnifier with a minus or a plus.
QIcon zoomOut();
QIcon zoomIn();
// The selection tool: an arrow.
QIcon select();
// The comm editor's node tool: a line between two nodes, with a plus.
QIcon addNode();
// The figure tools of the vector-mark editor, by figure type 1..6.
QIcon figure(int type);
// Delete the selected figure; clear the whole mark.
QIcon deleteFigure();
QIcon clearMark();

// The clipboard: copy (two pages), cut (scissors), paste (a page on a clipboard).
QIcon copy();
QIcon cut();
QIcon paste();

} // namespace glyphs
