// A vector mark: a small picture made of figures in its own integer coordinates, with the
// property values of the collection it belongs to. Drawn with its origin at a given point
// and scaled by a zoom in percent; hit-tested by figure and by handle in mark units.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/TMapFigure.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TObjectParam;
class TParams;
namespace gdi {
class Dc;
}

class TMapMark : public ScriptClass<TMapMark> {
public:
    static std::span<const Member<TMapMark>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    // Values bound to `schema`, one empty value for each of its entries.
    explicit TMapMark(TParams *schema);

    int get_FiguresCount() const { return int(figures_.size()); }
    // Null for an index out of range.
    const TMapFigure *GetFigure(std::int64_t index) const;
    // Replaces the figure at a valid index.
    void SetFigure(std::int64_t index, const TMapFigure &figure);
    // Appends the figure as given (the type is not checked); returns its index and clears
    // the selection.
    int AddFigure(std::int32_t type, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                  std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3,
                  std::int32_t y3, std::int32_t borderColor, std::int32_t fillColor,
                  std::int32_t borderWidth);
    int AddFigureCopy(const TMapFigure &figure);
    // Ignored outside 0..count-1; otherwise clears the selection.
    void DeleteFigure(std::int64_t index);

    // The figure the vector-mark editor has selected (-1 none); drawn with its handles.
    int selectedFigure() const { return selected_; }
    void setSelectedFigure(int index) { selected_ = index; }

    // The minima start from point 0 of figure 0, the maxima from the values passed in; each
    // figure's bounds points then widen them. A mark without figures leaves all four as
    // they were and returns false.
    bool GetFigureBounds(std::int32_t &minX, std::int32_t &minY, std::int32_t &maxX,
                         std::int32_t &maxY) const;
    // The box from 0 to the figures' far side plus the near side's distance from 0
    // (max + min), so the figures sit centred in it; at least 1 x 1.
    void GetSize(std::int32_t &width, std::int32_t &height) const;
    // The figures' own extent (max - min); at least 1 x 1.
    void GetExtent(std::int32_t &width, std::int32_t &height) const;

    // DrawEx with zero-width lines hidden.
    void Draw(gdi::Dc &dc, std::int32_t x, std::int32_t y, double zoom) const;
    // Draws every figure in list order with its origin at (x, y) mark units, scaled by
    // `zoom` percent. With `flag` 1 a line whose scaled border width is 0 or less is not
    // drawn; with 0 it is drawn one pixel wide.
    void DrawEx(gdi::Dc &dc, std::int32_t x, std::int32_t y, double zoom, int flag) const;

    // The top-most figure whose region holds the mark point, or -1.
    int FigureAt(std::int32_t x, std::int32_t y) const;
    // The top-most figure with a handle square round one of its points holding it, or -1.
    int HandleAt(std::int32_t x, std::int32_t y) const;
    // A quarter turn of every figure inside the mark's size box.
    void Rotate();

    TObjectParam *values() const { return values_; }
    // An empty value for every schema entry the mark has no value for.
    void EnsureParamValues();

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // The mark keeps nothing of its collection but its values' weak schema binding.
    void detach() {}

    // Raises the revision of the document through the collection's schema
    // (TParams::changed): every change of the figures passes through it.
    void changed();

protected:
    ~TMapMark() override;

private:
    void clearFigures();
    // Width or height from the bounds with the maxima starting at 0.
    void measure(bool asSize, std::int32_t &width, std::int32_t &height) const;

    void Figures(Invocation &call);
    void FiguresCount(Invocation &call);
    void Params(Invocation &call);
    void AddFigureMember(Invocation &call);
    void DeleteFigureMember(Invocation &call);

    std::vector<std::unique_ptr<TMapFigure>> figures_;
    int selected_ = -1;
    TObjectParam *values_;
};
