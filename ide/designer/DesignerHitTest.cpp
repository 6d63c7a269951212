#include "ide/designer/DesignerHitTest.h"

#include "scriptbase/DesignControls.h"

#include <QWidget>

namespace {

// Deeper ownership is not searched, so a damaged form cannot exhaust the stack.
constexpr int kMaxDepth = 64;

DesignerHit hitTest(QWidget *control, QPoint screenPoint, int depth)
{
    const QPoint p = control->mapFromGlobal(screenPoint);
    const int w = control->width(), h = control->height();
    if (!(p.x() > 0 && p.x() < w && p.y() > 0 && p.y() < h)) return {};
    DesignerHit hit{control, DesignerHit::Inside};
    if (w - kDesignerEdgeBand <= p.x() && p.x() <= w) hit.edge = DesignerHit::RightEdge;
    else if (h - kDesignerEdgeBand <= p.y() && p.y() <= h) hit.edge = DesignerHit::BottomEdge;

    const TQFControlBase *self = DesignControlOf(control);
    if ((self && self->designClass() == DesignClass::ActiveX) || depth >= kMaxDepth) return hit;
    for (TQFControlBase *child : OwnedDesignControls(control))
        if (DesignerHit inner = hitTest(child->widget(), screenPoint, depth + 1); inner.control) hit = inner;
    return hit;
}

} // namespace

DesignerHit DesignerHitTest(QWidget *control, QPoint screenPoint)
{
    return control ? hitTest(control, screenPoint, 0) : DesignerHit{};
}

int SnapToDesignerGrid(int position)
{
    return position / kDesignerGrid * kDesignerGrid;
}
