#include "docmodel/TMapMark.h"

#include "docmodel/Chunk.h"
#include "docmodel/TObjectParam.h"
#include "platform/text/Numeric.h"
#include "scriptbase/VariantHelpers.h"

#include <algorithm>

TMapMark::TMapMark(TParams *schema) : values_(new TObjectParam(schema))
{
    EnsureParamValues();
}

TMapMark::~TMapMark()
{
    values_->Release();
}

const TMapFigure *TMapMark::GetFigure(std::int64_t index) const
{
    return index >= 0 && index < std::int64_t(figures_.size()) ? figures_[size_t(index)].get()
                                                                : nullptr;
}

void TMapMark::SetFigure(std::int64_t index, const TMapFigure &figure)
{
    const TMapFigure *old = GetFigure(index);
    if (!old || *old == figure) return;
    *figures_[size_t(index)] = figure;
    changed();
}

void TMapMark::changed()
{
    values_->changed();
}

int TMapMark::AddFigure(std::int32_t type, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                        std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3,
                        std::int32_t y3, std::int32_t borderColor, std::int32_t fillColor,
                        std::int32_t borderWidth)
{
    return AddFigureCopy({type, {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}, borderColor, fillColor,
                          borderWidth});
}

int TMapMark::AddFigureCopy(const TMapFigure &figure)
{
    figures_.push_back(std::make_unique<TMapFigure>(figure));
    selected_ = -1;
    changed();
    return int(figures_.size()) - 1;
}

void TMapMark::DeleteFigure(std::int64_t index)
{
    if (!GetFigure(index)) return;
    figures_.erase(figures_.begin() + index);
    selected_ = -1;
    changed();
}

void TMapMark::clearFigures()
{
    figures_.clear();
    selected_ = -1;
}

bool TMapMark::GetFigureBounds(std::int32_t &minX, std::int32_t &minY, std::int32_t &maxX,
                               std::int32_t &maxY) const
{
    if (figures_.empty()) return false;
    minX = figures_.front()->p[0].x;
    minY = figures_.front()->p[0].y;
    for (const auto &figure : figures_) {
        const int count = BoundsPointCount(*figure);
        for (int i = 0; i < count; ++i) {
            const FigurePoint &p = figure->p[i];
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    return true;
}

void TMapMark::measure(bool asSize, std::int32_t &width, std::int32_t &height) const
{
    std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!GetFigureBounds(minX, minY, maxX, maxY)) {
        width = height = 1;
        return;
    }
    // 32-bit results, wrapping as the stored sizes were computed.
    const auto combine = [asSize](std::int32_t max, std::int32_t min) {
        const std::int32_t v = num::low32(asSize ? std::int64_t(max) + min : std::int64_t(max) - min);
        return v == 0 ? 1 : v;
    };
    width = combine(maxX, minX);
    height = combine(maxY, minY);
}

void TMapMark::GetSize(std::int32_t &width, std::int32_t &height) const
{
    measure(true, width, height);
}

void TMapMark::GetExtent(std::int32_t &width, std::int32_t &height) const
{
    measure(false, width, height);
}

int TMapMark::FigureAt(std::int32_t x, std::int32_t y) const
{
    for (int i = int(figures_.size()) - 1; i >= 0; --i)
        if (FigureContains(*figures_[size_t(i)], x, y)) return i;
    return -1;
}

int TMapMark::HandleAt(std::int32_t x, std::int32_t y) const
{
    for (int i = int(figures_.size()) - 1; i >= 0; --i)
        if (HandleContains(*figures_[size_t(i)], x, y)) return i;
    return -1;
}

void TMapMark::Rotate()
{
    std::int32_t width = 0, height = 0;
    GetSize(width, height);
    for (auto &figure : figures_) RotateFigure(*figure, width);
    if (!figures_.empty()) changed();
}

void TMapMark::EnsureParamValues()
{
    values_->EnsureValues();
}

// ---- Chunk -----------------------------------------------------------------------------

std::int64_t TMapMark::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Mark);
    w.writeInt32(std::int32_t(figures_.size()));
    for (const auto &figure : figures_) WriteFigure(w, *figure);
    w.writeChild(*values_);
    return w.finish();
}

std::int64_t TMapMark::ReadChunk(ByteStream &stream, std::int64_t position)
{
    clearFigures();
    ChunkReader r(stream, position);
    std::int32_t count = 0;
    if (r.tag() == chunktag::Mark && r.readCount(count, kFigureRecordSize)) {
        TMapFigure figure;
        for (std::int32_t i = 0; i < count && ReadFigure(r, figure); ++i) AddFigureCopy(figure);
        // Older marks end after their figures and keep the values they have.
        if (r.more()) {
            r.readChild(*values_);
            EnsureParamValues();
        }
    }
    return r.finish();
}

// ---- Script members --------------------------------------------------------------------

std::span<const Member<TMapMark>> TMapMark::members()
{
    static const Member<TMapMark> table[] = {
        {1, "Figures", MemberKind::Get, "i", &TMapMark::Figures},
        {2, "FiguresCount", MemberKind::Get, "", &TMapMark::FiguresCount},
        {3, "Params", MemberKind::Get, "", &TMapMark::Params},
        {4, "AddFigure", MemberKind::Method, "vvvvvvvvvvvv", &TMapMark::AddFigureMember},
        {5, "DeleteFigure", MemberKind::Method, "i", &TMapMark::DeleteFigureMember},
    };
    return table;
}

// Figures have no script object of their own.
void TMapMark::Figures(Invocation &call)
{
    call.returnNull();
}

void TMapMark::FiguresCount(Invocation &call)
{
    call.returnInt(get_FiguresCount());
}

void TMapMark::Params(Invocation &call)
{
    call.returnChild(values_);
}

// Every argument must convert to an integer; otherwise nothing is added and the result is -1.
void TMapMark::AddFigureMember(Invocation &call)
{
    std::int32_t v[12];
    for (int n = 0; n < 12; ++n) {
        if (!VariantToInt(&call.variantArg(n), v[n])) {
            call.returnInt(-1);
            return;
        }
    }
    call.returnInt(AddFigure(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]));
}

void TMapMark::DeleteFigureMember(Invocation &call)
{
    DeleteFigure(call.intArg(0));
}
