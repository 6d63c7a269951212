// The narrow interface face: the class library's small interface font was much narrower
// than our installed faces, so texts laid out for it are given the condensed stretch of
// the same family where a control's width is fixed.
#pragma once

#include <QFont>
#include <QWidget>

namespace vcl {

inline void UseNarrowFace(QWidget &widget)
{
    QFont narrow = widget.font();
    narrow.setStretch(QFont::Condensed);
    widget.setFont(narrow);
}

} // namespace vcl
