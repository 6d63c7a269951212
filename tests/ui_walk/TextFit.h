// Finds the texts a window does not show whole: every label, button, check box, radio button,
// group box title, tab and list row is measured with its own font against the room the style
// gives it, and the text's rectangle must lie inside every widget that contains it and clear of
// the controls beside it. Hidden pages of tab widgets are shown in turn and measured too.
#pragma once

#include <QRect>
#include <QString>

#include <vector>

class QWidget;

namespace walk {

struct CutText {
    QString widget; // class and object name, with the nearest named container
    QString text;
    QString why;    // what the text needs and what it has
};

// Every text of `window` (and of the pages of its tab widgets) that is cut or covered.
std::vector<CutText> CutTexts(QWidget &window);

// How the window manager would cut the window's title; empty when it fits. A title bar holds
// the title in a bold face beside the window's icon and three buttons (minimize, maximize,
// close), as openbox's themes draw them.
QString CutTitle(const QWidget &window);

// How the window's frame lies outside `area`; empty when it lies inside.
QString OutsideArea(const QWidget &window, const QRect &area);

} // namespace walk
