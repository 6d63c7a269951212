#include "mapctl/inspectors/TMapPropertyInspector.h"

TMapPropertyInspector::TMapPropertyInspector(QObject *owner)
    : QObject(owner), editor_(std::make_unique<TMapObjEdit>())
{
}

TMapPropertyInspector::~TMapPropertyInspector() = default;
