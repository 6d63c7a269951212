// Marks made for the tests: a collection whose first mark holds the given figures.
#pragma once

#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "platform/com/ComPtr.h"

#include <initializer_list>

struct MarkFixture {
    ComPtr<TMapMarks> marks = ComPtr<TMapMarks>::adopt(new TMapMarks);
    // Borrowed from marks, so not to be used after the fixture is gone. It must stay declared
    // after marks, because its initialiser already calls Add() on the collection.
    TMapMark *mark;

    explicit MarkFixture(std::initializer_list<TMapFigure> figures = {})
        : mark(marks->get_Items(marks->Add()))
    {
        for (const TMapFigure &f : figures) mark->AddFigureCopy(f);
    }
};

// With the defaults a figure has a black border of width 1 and no fill.
inline TMapFigure figure(std::int32_t type, FigurePoint p0, FigurePoint p1, FigurePoint p2 = {},
                         FigurePoint p3 = {}, std::int32_t border = 0, std::int32_t fill = kNoColor,
                         std::int32_t width = 1)
{
    return {type, {p0, p1, p2, p3}, border, fill, width};
}
