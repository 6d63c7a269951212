// The class library's Align layout: a parent places its visible aligned children in its
// client area, first the Top ones stacked downwards (in order of their top edge), then
// Bottom (upwards), Left, Right, and Client fills what is left. None and Custom children
// keep their bounds. The parent realigns when it is resized, when a child's alignment
// changes or a child leaves, and when asked (after a child's bounds or visibility changed).
#pragma once

#include <QRect>

class QWidget;

namespace vcl {

enum TAlign : int { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

TAlign Align(const QWidget *control);
// Values outside alNone..alCustom are ignored.
void SetAlign(QWidget *control, int align);
// Places the aligned children of `parent` now; `first` (the control whose alignment or
// bounds just changed) goes before others at the same edge.
void Realign(QWidget *parent, const QWidget *first = nullptr);
// Where aligned children go: the contents rect, below the caption for a group box.
QRect AlignClientRect(const QWidget *parent);

} // namespace vcl
