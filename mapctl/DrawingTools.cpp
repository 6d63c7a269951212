// The drawing tools of the map editor: polylines and polygons built click by click, the
// split tool, and painting and filling the bits of two-colour rasters.
#include "mapctl/DrawingGeometry.h"
#include "mapctl/LibraryCopy.h"
#include "mapctl/MapEditor.h"

#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"

#include <vector>

bool MapEditor::sourceIsPolyline() const
{
    return srcObject_ && srcObject_->type() == TMapObject::Polyline;
}

void MapEditor::SetTBVectorObject()
{
    selectObjects_ = false;
    toolPoint_ = {-1, -1};
    if (building_) {
        building_.reset();
        deleteEmptyObjects();
        paint();
    }
    cursor(EditorCursor::Edit);
}

void MapEditor::SetTBDiv()
{
    SetTBVectorObject();
    bool polylineSelected = false;
    if (TMapObjects *objects = layer())
        for (const TMapObject *o : objects->selection()) polylineSelected |= o->type() == TMapObject::Polyline;
    if (!polylineSelected) SetTBSelect();
    cursor(EditorCursor::DivObject);
}

void MapEditor::deleteEmptyObjects()
{
    TMapObjects *objects = layer();
    if (!objects) return;
    bool deleted = false;
    for (int i = objects->get_Count() - 1; i >= 0; --i) {
        if (objects->get_MapObject(i)->HasContent()) continue;
        objects->Delete(i);
        deleted = true;
    }
    if (deleted) objectsDeleted();
}

void MapEditor::endConstruction()
{
    TMapObject &shape = *building_;
    if (!sourceIsPolyline()) shape.setLineWidth(0);
    shape.DeleteTop(shape.TopsCount() - 1);
    building_.reset();
    deleteEmptyObjects();
    paint();
}

void MapEditor::followMouse(int x, int y)
{
    if (!building_ || building_->type() != TMapObject::Polyline || building_->TopsCount() == 0) return;
    building_->SetTopCoord(building_->TopsCount() - 1, x, y);
    paint();
}

void MapEditor::drawingStep(int x, int y)
{
    TMapObject *under = page()->ObjectAt(x, y);
    if (under && under->selected() && under->type() == TMapObject::Raster) {
        drawOnRaster(*under, x, y);
        return;
    }
    if (!building_) startShape(x, y);
    else continueShape(x, y);
}

void MapEditor::drawOnRaster(TMapObject &raster, int x, int y)
{
    const QPoint local(x - raster.x(), y - raster.y());
    if (toolPoint_ == QPoint(-1, -1)) {
        toolPoint_ = local;
        return;
    }
    if (drawTool_ == 16) {
        raster.RasterLine(toolPoint_.x(), toolPoint_.y(), local.x(), local.y());
        toolPoint_ = local;
    } else if (drawTool_ == 19) {
        raster.RasterRectangle(toolPoint_.x(), toolPoint_.y(), local.x(), local.y());
        SetTBSelect();
    }
}

void MapEditor::startShape(int x, int y)
{
    const drawgeom::Point c = attractToVertices ? drawgeom::AttractNode(*layer(), x, y, nullptr) : drawgeom::Point{x, y};
    TMapObject *shape = layer()->get_MapObject(layer()->Add(TMapObject::Polyline));
    building_ = ComPtr<TMapObject>(shape);
    if (sourceIsPolyline()) {
        TMapDocument *document = page()->document();
        const int mark = document && srcObject_->markIndex() >= 0
                             ? editcopy::MapMarkByGuid(*source_, srcObject_->markIndex(), *document)
                             : -1;
        editcopy::CopyByStream(*srcObject_, *shape);
        shape->set_MarkIndex(mark);
        while (shape->TopsCount() > 0) shape->DeleteTop(shape->TopsCount() - 1);
    } else {
        newObjectColours(*shape);
        shape->setLineWidth(1);
    }
    shape->AddTop(c.x, c.y);
    shape->AddTop(c.x, c.y);
}

void MapEditor::continueShape(int x, int y)
{
    TMapObject &shape = *building_;
    const int rubber = shape.TopsCount() - 1;
    drawgeom::Point c{x, y};
    if (attractToVertices) {
        c = drawgeom::AttractNode(*layer(), x, y, &shape);
        // The vertex being placed is where the click snapped to, not where the mouse is.
        if (drawTool_ == 16 && c != drawgeom::Point{x, y}) shape.SetTopCoord(rubber, c.x, c.y);
    }
    const auto top = [&shape](int i) {
        const auto v = shape.vertices()[i];
        return drawgeom::Point{v.x, v.y};
    };
    if (angleCaption && shape.TopsCount() == 2) {
        if (const auto angle = drawgeom::CaptionAngle(top(0), c)) shape.setCaptionAngle(*angle);
    }
    switch (drawTool_) {
    case 16:
        shape.AddTop(c.x, c.y);
        break;
    case 18:
        if (shape.TopsCount() >= 3) {
            if (const auto foot = drawgeom::PerpendicularFoot(top(rubber - 2), top(rubber - 1), c))
                shape.SetTopCoord(rubber, foot->x, foot->y);
        }
        shape.AddTop(c.x, c.y);
        break;
    case 17:
        shape.DeleteTop(rubber);
        shape.AddOrthogonalTop(x, y);
        shape.AddTop(x, y);
        break;
    case 19: {
        const drawgeom::Point v0 = top(0);
        shape.DeleteTop(rubber);
        shape.AddTop(x, v0.y);
        shape.AddTop(x, y);
        shape.AddTop(v0.x, y);
        shape.AddTop(v0.x, y);
        SetTBSelect();
        break;
    }
    case 20:
        if (shape.TopsCount() == 2) {
            shape.AddTop(c.x, c.y);
        } else {
            const drawgeom::Point v0 = top(0);
            const drawgeom::Point v1 = top(1);
            shape.DeleteTop(rubber);
            shape.AddTop(c.x, c.y);
            shape.AddTop(c.x + v0.x - v1.x, c.y + v0.y - v1.y);
            shape.AddTop(c.x + v0.x - v1.x, c.y + v0.y - v1.y);
            SetTBSelect();
        }
        break;
    case 21:
        if (shape.TopsCount() == 2) {
            shape.AddTop(c.x, c.y);
        } else {
            shape.DeleteTop(rubber);
            shape.AddRectangleTops(x, y);
            shape.AddTop(1, 1);
            SetTBSelect();
        }
        break;
    default:
        break;
    }
}

void MapEditor::splitStep(int x, int y)
{
    if (toolPoint_ == QPoint(-1, -1)) {
        toolPoint_ = {x, y};
        return;
    }
    TMapObjects &objects = *layer();
    TMapObject *cut = nullptr;
    for (TMapObject *o : objects.selection())
        if (o->type() == TMapObject::Polyline) cut = o;
    if (cut) {
        const ComPtr<TMapObject> keep(cut);
        std::vector<drawgeom::Point> tops;
        for (const auto &v : cut->vertices()) tops.push_back({v.x, v.y});
        const drawgeom::SplitParts parts =
            drawgeom::Split(tops, {toolPoint_.x(), toolPoint_.y()}, {x, y});
        // Both parts keep everything of the polygon but its outline; an empty part is left out.
        for (const auto *outline : {&parts.a, &parts.b}) {
            if (outline->size() < 2) continue;
            TMapObject *part = objects.get_MapObject(objects.Add(TMapObject::Polyline));
            editcopy::CopyByStream(*cut, *part);
            part->setSelected(false);
            while (part->TopsCount() > 0) part->DeleteTop(part->TopsCount() - 1);
            for (const drawgeom::Point &p : *outline) part->AddTop(p.x, p.y);
        }
        objects.Delete(cut->slot());
        objectsDeleted();
    }
    SetTBSelect();
}

void MapEditor::rasterPaintClick(int x, int y)
{
    TMapObject *under = page()->ObjectAt(x, y);
    if (!under || !under->selected()) {
        SetTBSelect();
        return;
    }
    under->SetPixel(x - under->x(), y - under->y(), rasterPenValue != 0);
}

void MapEditor::rasterPaintMove(int x, int y)
{
    if (TMapObject *under = page()->ObjectAt(x, y)) under->SetPixel(x - under->x(), y - under->y(), rasterPenValue != 0);
    paint();
}

void MapEditor::floodFillClick(int x, int y)
{
    TMapObject *under = page()->ObjectAt(x, y);
    if (!under || !under->selected()) {
        SetTBSelect();
        return;
    }
    if (floodFill_ == 23) {
        under->FloodFill(x - under->x(), y - under->y());
        return;
    }
    const TMapObjects &objects = *layer();
    under->FloodFillClipped(x - under->x(), y - under->y(), [&objects, under](std::int32_t mx, std::int32_t my) {
        for (int i = 0; i < objects.get_Count(); ++i) {
            const TMapObject *o = objects.get_MapObject(i);
            if (o != under && o->HitTest(mx, my)) return true;
        }
        return false;
    });
}
