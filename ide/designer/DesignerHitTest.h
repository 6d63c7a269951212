// Which designer control lies under a screen point, and whether the point is on an edge that
// resizes it; and the grid that moved controls snap to. The controls are walked by
// ownership (a group box owns the controls placed in it), deepest first.
#pragma once

#include <QPoint>

class QWidget;

struct DesignerHit {
    enum Edge { Inside = 0, RightEdge = 1, BottomEdge = 2 };
    QWidget *control = nullptr; // none when the point is outside
    int edge = Inside;
};

// Width of the band along the right and bottom edges that resizes a control.
constexpr int kDesignerEdgeBand = 4;
// The step of positions after a move.
constexpr int kDesignerGrid = 4;

// The deepest control owned (directly or not) by `control` under `screenPoint`, or `control`
// itself; none when the point is not strictly inside `control`. The inside of an ActiveX
// host is not searched. The last hit among siblings wins.
DesignerHit DesignerHitTest(QWidget *control, QPoint screenPoint);

// A position on the grid: truncated toward zero to a multiple of the step (-5 gives -4).
int SnapToDesignerGrid(int position);
