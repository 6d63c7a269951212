// Map objects made for the tests: an object schema with the layer's fixed entries, a
// stand-in for the document's library of cartographic marks, and raster pictures as rows
// of '#' (set) and '.' (clear).
#pragma once

#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "platform/com/ComPtr.h"

#include <memory>
#include <string>
#include <vector>

struct ObjectSchema {
    ComPtr<TParams> schema = ComPtr<TParams>::adopt(new TParams);
    ObjectSchema()
    {
        schema->Add(0, "ObjectKey", ptString, "");
        schema->Add(1, "ObjectName", ptString, "");
        schema->Add(2, "Caption", ptString, "");
        schema->Add(3, "Owner", ptString, "");
    }
};

// The list a library layer keeps, with the weak reference its objects are given.
struct Library : ObjectSchema {
    OwnedList<TMapObject> objects;
    std::shared_ptr<const OwnedList<TMapObject> *> alive = std::make_shared<const OwnedList<TMapObject> *>(&objects);
    MarkLibraryRef ref() const { return std::make_shared<MarkLibraryList>(alive); }
    TMapObject *add(std::int32_t type)
    {
        objects.append(new TMapObject(nullptr, schema.get(), type, nullptr));
        return objects.at(objects.size() - 1);
    }
    ~Library() { *alive = nullptr; }
};

inline ComPtr<TMapObject> makeObject(const ObjectSchema &s, std::int32_t type, MarkLibraryRef library = nullptr)
{
    auto object = ComPtr<TMapObject>::adopt(new TMapObject(nullptr, s.schema.get(), type, std::move(library)));
    object->EnsureParamValues();
    return object;
}

// Appends a named state picture whose size is width x height (one rectangle from the origin).
inline void addState(TMapMarks *marks, std::int32_t width, std::int32_t height)
{
    TMapMark *mark = marks->get_Items(marks->Add());
    mark->AddFigure(ftRectangle, 0, 0, width, height, 0, 0, 0, 0, 0, -1, 1);
    mark->values()->SetValue(TMapMarks::kMarkName, "State " + std::to_string(marks->get_Count()));
}

// The raster's pixels row by row from the top, over `columns` columns.
inline std::vector<std::string> picture(const TMapObject &object, int columns)
{
    std::vector<std::string> rows;
    for (int y = 0; y < object.rows(); ++y) {
        std::string row;
        for (int x = 0; x < columns; ++x) row += object.GetPixel(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Sets the '#' pixels of a picture given from the top row down.
inline void draw(TMapObject &object, const std::vector<std::string> &rows)
{
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') object.SetPixel(int(x), int(y), true);
}
