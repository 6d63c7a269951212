#include "mapctl/inspectors/TMapLayerInspector.h"

TMapLayerInspector::TMapLayerInspector(QObject *owner)
    : QObject(owner), editor_(std::make_unique<TMapLayersEditor>())
{
}

TMapLayerInspector::~TMapLayerInspector() = default;

void TMapLayerInspector::SetBounds(int left, int top, int, int)
{
    editor_->SetBounds(left, top);
}
