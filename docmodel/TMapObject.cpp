/*
 * Holds one object of a map page in one of four forms: a one-bit raster, a polyline of vertices, a
 * mark taken from a library, or a multi-state mark with its own list of pictures. The form is
 * chosen at construction, and the editing methods test it first, so a call meant for another form
 * does nothing or returns a failure value. Edits that can alter position or size open with a
 * ReindexOnExit guard, so that the spatial index follows on whichever path they return, and they
 * report through changed(), which passes the news to the parameter values. WriteChunk and
 * ReadChunk must keep the same field order for each form, with the parameter values as the last
 * child. Scripts reach the object through the member table at the end, whose handlers mostly
 * forward to the methods above.
 */
#include "docmodel/TMapObject.h"

#include "docmodel/Chunk.h"
#include "docmodel/LittleEndian.h"
#include "docmodel/NumberProperty.h"
#include "docmodel/SlotPool.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TObjectParam.h"
#include "platform/text/Numeric.h"
#include "scriptbase/VariantHelpers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace {

// Shares one stored word with the caption size, which takes the low 16 bits: size 12 with the flag
// set is 0x8000000C.
constexpr std::uint32_t kNotScaledBit = 0x80000000u;
// A raster is stored in one chunk, whose body length is a 32-bit word.
constexpr std::int64_t kMaxRasterBytes = std::numeric_limits<std::int32_t>::max() - 64;

// The form is part of the tag, as type plus one. ReadChunk compares the whole tag, so an object
// accepts only a chunk written for its own form.
std::uint32_t chunkTagOf(std::int32_t type)
{
    return chunktag::make(chunktag::kindOf(chunktag::ObjectRaster), std::uint16_t(type + 1));
}

// The sum is made in 64 bits and cut to 32, because signed overflow in 32 bits is undefined.
// Adding 1 to 2147483647 gives -2147483648.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b)
{
    return num::low32(std::int64_t(a) + b);
}

// Being local to the function, the pool is built on first use, so it is ready even for an object
// created during static initialisation.
SlotPool &objectSlots()
{
    // Never destroyed: an object may be released while the program exits.
    static auto *pool = new SlotPool(sizeof(TMapObject), alignof(TMapObject));
    return *pool;
}

} // namespace

// The pool's slots have one fixed size, so a larger derived class goes to the general heap
// instead.
void *TMapObject::operator new(size_t size)
{
    return size == sizeof(TMapObject) ? objectSlots().allocate() : ::operator new(size);
}

// Must repeat the size test of operator new exactly, or a block would go back to an allocator it
// did not come from.
void TMapObject::operator delete(void *object, size_t size)
{
    if (size == sizeof(TMapObject)) objectSlots().release(object);
    else ::operator delete(object);
}

TMapObject::SlotRun::SlotRun() : run_(objectSlots()) {}

// Takes the next slot from a run the caller holds. The size is ignored, so this form suits
// TMapObject itself and not a larger derived class.
void *TMapObject::operator new(size_t, SlotRun &run)
{
    return run.run_.allocate();
}

// The language calls this form only when a constructor throws after the placement new above. An
// ordinary delete goes through the sized form, which returns the slot to the same pool.
void TMapObject::operator delete(void *object, SlotRun &)
{
    objectSlots().release(object);
}

TMapObject::TMapObject(TMapPage *page, TParams *schema) : TMapObject(page, schema, Raster, nullptr)
{
}

TMapObject::TMapObject(TMapPage *page, TParams *schema, std::int32_t type, MarkLibraryRef library)
    : TMapObject(Links{page, schema, schema ? schema->weakRef() : nullptr, std::move(library)}, type)
{
}

// The other constructors end here. A type that isType() rejects becomes Raster, so the later
// switches can rely on a known form.
TMapObject::TMapObject(const Links &links, std::int32_t type)
    : type_(isType(type) ? type : Raster),
      library_(links.library),
      values_(links.schemaRef, *this)
{
    page_.attach(links.page);
    // The state list must exist before set_Color below, because lookIn() dereferences states_ for
    // this form without a null test.
    if (type_ == MultiState) {
        states_ = new TMapMarks;
        states_->schema()->linkUnder(links.schema);
    }
    // The top byte 0xFF means no state, so a multi-state object starts at state -1. A raster or
    // polyline reads this colour back as 0x00FFFFFF, since its top byte is dropped.
    set_Color(0xFFFFFFFF);
}

void TMapObject::changed()
{
    values_.changed();
}

TMapObject::~TMapObject()
{
    // Done while page_ can still be reached, so that the page's selection keeps no pointer to a
    // destroyed object.
    setSelected(false);
    if (states_) states_->Release();
}

// The selection counts here because destroying a selected object also alters its page's selection.
// A multi-state object must be able to let go of its list in the same way.
bool TMapObject::releasesAlone() const
{
    return refCount() == 1 && !selected_ && (!states_ || states_->releasesAlone());
}

void TMapObject::setSelected(bool selected)
{
    // A repeated call must not mark the page's selection twice. Without a page the flag still
    // changes.
    if (selected == selected_) return;
    selected_ = selected;
    if (TMapPage *page = page_.get()) page->selectedObjects().mark(this, selected);
}

void TMapObject::detach()
{
    // The selection entry has to go first, because the page is reached through page_. The
    // selected_ flag itself keeps its value.
    if (TMapPage *page = page_.get()) page->selectedObjects().mark(this, false);
    page_.detach();
}

void TMapObject::EnsureParamValues()
{
    values_.EnsureValues();
}

// ---- Colours ---------------------------------------------------------------------------

std::optional<std::int32_t> TMapObject::stateBelow(std::uint32_t stateByte, int count)
{
    // The byte 0xFF becomes -1, an explicit "no state", and passes the test even when count is 0.
    // With three states, 2 gives 2, while 3 gives nullopt and leaves the choice to the caller.
    const std::int32_t state = stateByte == 0xFF ? -1 : std::int32_t(stateByte);
    if (state < count) return state;
    return std::nullopt;
}

// Works out what a colour value would make of the object without altering it; set_Color then
// stores the result. The look starts from the current state and size, which stand wherever nothing
// below replaces them.
TMapObject::Look TMapObject::lookIn(std::uint32_t value, bool notScaledIn) const
{
    Look look{0, state_, width_, height_, notScaledIn};
    const std::uint32_t top = value >> 24;
    // The state pictures the top byte chooses from: a multi-state object's own, or those of
    // a library mark's multi-state prototype, where a byte naming no state means none.
    const TMapMarks *marks = nullptr;
    if (type_ == MultiState) {
        // A byte beyond the object's own states is ignored: marks stays null, so the current state
        // and size both remain.
        if (const auto state = stateBelow(top, states_->get_Count())) {
            look.state = *state;
            marks = states_;
        }
    } else if (type_ == LibraryMark) {
        if (const TMapObject *proto = prototype(); proto && proto->type_ == MultiState) {
            // Unlike the multi-state case, a byte out of range does not keep the old state here
            // but gives -1, and the size then stays that of the object.
            look.state = stateBelow(top, proto->states_->get_Count()).value_or(-1);
            marks = proto->states_;
        }
    }
    if (marks && look.state != -1)
        if (const TMapMark *mark = marks->get_Items(look.state)) mark->GetSize(look.width, look.height);
    // Must follow the choice of state, because a multi-state object's colour consists of nothing
    // but its state byte.
    look.color = colorOf(colorWordOf(value), look.state);
    return look;
}

// Colours are kept inverted. For a raster, 0x00FF0000 is stored as 0xFF00FFFF, with the top byte
// forced to 0xFF; a library mark inverts that byte as well, since it carries the state.
std::uint32_t TMapObject::colorWordOf(std::uint32_t value) const
{
    const std::uint32_t rgb = ~value & 0x00FFFFFF;
    if (type_ == LibraryMark) return rgb | (~(value >> 24) & 0xFF) << 24;
    return rgb | 0xFF000000;
}

// Reverses colorWordOf(). A library mark gets its full value back, the plain forms lose the top
// byte, and a multi-state object answers from the state alone: 2 gives 0x02000000 and -1 gives
// 0xFF000000.
std::uint32_t TMapObject::colorOf(std::uint32_t word, std::int32_t state) const
{
    switch (type_) {
    case MultiState:
        return std::uint32_t(state) << 24;
    case LibraryMark:
        return ~word;
    default:
        return ~word & 0x00FFFFFF;
    }
}

void TMapObject::set_Color(std::uint32_t value)
{
    const ReindexOnExit reindexed{*this};
    const Look look = lookIn(value, notScaled);
    const std::uint32_t word = colorWordOf(value);
    // Compared before the fields are overwritten. The size is stored in either case, so setting
    // the same colour again picks up a new size of the state's picture without reporting a change.
    const bool differs = word != color_ || look.state != state_;
    color_ = word;
    state_ = std::int16_t(look.state);
    width_ = look.width;
    height_ = look.height;
    if (differs) changed();
}

std::uint32_t TMapObject::get_Color() const { return colorOf(color_, state_); }

// ---- Marks -----------------------------------------------------------------------------

TMapObject *TMapObject::prototype() const
{
    // Each level of this indirection can be empty, and a gap at any of them means no prototype.
    // The index is passed on as it is, even the -1 that Clear() leaves, and callers test the
    // result for null.
    if (!library_ || !*library_ || !**library_) return nullptr;
    return (**library_)->at(markIndex_);
}

void TMapObject::set_MarkIndex(std::int32_t index)
{
    const ReindexOnExit reindexed{*this};
    if (index != markIndex_) changed();
    markIndex_ = index;
    // The other forms just keep the number, which a polyline also writes to its chunk. A library
    // mark takes its prototype's size, or 0 by 0 without one; a size that depends on the state
    // comes from set_Color afterwards.
    if (type_ != LibraryMark) return;
    const TMapObject *proto = prototype();
    width_ = proto ? proto->width_ : 0;
    height_ = proto ? proto->height_ : 0;
}

// ---- Raster ----------------------------------------------------------------------------

int TMapObject::AllocRaster(std::int32_t width, std::int32_t height)
{
    const ReindexOnExit reindexed{*this};
    // The result is 0 for success and 1 for failure. This is the one failure that leaves the
    // object untouched.
    if (type_ != Raster) return 1;
    changed();
    // The old raster goes before the new size is checked, so each failure below leaves an empty
    // raster with zero geometry. ResizeRaster relies on holding the old bits itself.
    bits_.reset();
    width_ = height_ = wordsPerRow_ = rows_ = 0;
    if (width < 1 || height < 1) return 1;
    // Rows are padded to whole 32-bit words: width 33 takes 2 words, or 8 bytes, so 10 rows need
    // 80 bytes. The 64-bit arithmetic cannot overflow for any 32-bit width and height.
    const std::int64_t words = (std::int64_t(width) + 31) / 32;
    const std::int64_t bytes = words * 4 * height;
    if (bytes > kMaxRasterBytes) return 1;
    try {
        // make_unique zeroes the array, so a new raster starts with its pixels clear.
        bits_ = std::make_unique<std::uint8_t[]>(size_t(bytes));
    } catch (const std::bad_alloc &) {
        return 1;
    }
    width_ = width;
    height_ = height;
    wordsPerRow_ = std::int32_t(words);
    rows_ = height;
    return 0;
}

void TMapObject::ResizeRaster(std::int32_t width, std::int32_t height)
{
    const ReindexOnExit reindexed{*this};
    if (type_ != Raster) return;
    // Moved out first because AllocRaster resets bits_, and both the copy and the way back need
    // the old contents.
    std::unique_ptr<std::uint8_t[]> old = std::move(bits_);
    const std::int32_t oldWords = wordsPerRow_, oldRows = rows_;
    const std::int32_t oldWidth = width_, oldHeight = height_;
    // On failure AllocRaster has already zeroed the geometry, so bits, row layout and size are put
    // back together; pixelByte() would otherwise compute offsets that do not fit the buffer.
    if (AllocRaster(width, height) != 0) {
        bits_ = std::move(old);
        wordsPerRow_ = oldWords;
        rows_ = oldRows;
        width_ = oldWidth;
        height_ = oldHeight;
        return;
    }
    // Rows are copied by whole words, not by pixels. From width 40 to 35 both layouts take two
    // words, so bits past column 34 are carried along in the padding.
    const size_t rowBytes = size_t(std::min(oldWords, wordsPerRow_)) * 4;
    // Row r from the top lies at buffer row rows - 1 - r.
    for (std::int32_t r = 0; r < std::min(oldRows, rows_); ++r) {
        std::memcpy(bits_.get() + size_t(rows_ - 1 - r) * wordsPerRow_ * 4,
                    old.get() + size_t(oldRows - 1 - r) * oldWords * 4, rowBytes);
    }
}

// Returns the byte offset of a pixel, or -1 for one outside the raster or an object of another
// form. The column limit is the padded row, not width_.
std::int64_t TMapObject::pixelByte(std::int32_t x, std::int32_t y) const
{
    if (type_ != Raster || x < 0 || y < 0 || y >= rows_ || x / 32 >= wordsPerRow_) return -1;
    // Rows lie bottom up. With 10 rows of 2 words, pixel (9, 0) is at 9 * 8 + 1 = 73, and its bit
    // is 0x80 >> 1 = 0x40, as the leftmost pixel is the highest bit.
    return (std::int64_t(rows_ - 1 - y) * wordsPerRow_ * 4) + x / 8;
}

void TMapObject::SetPixel(std::int32_t x, std::int32_t y, bool set)
{
    const std::int64_t at = pixelByte(x, y);
    if (at < 0) return;
    const std::uint8_t bit = std::uint8_t(0x80 >> (x % 8));
    std::uint8_t &byte = bits_[size_t(at)];
    const std::uint8_t after = set ? byte | bit : byte & std::uint8_t(~bit);
    // Setting a pixel to the value it already has is not reported as a change. Line drawing and
    // filling rely on this when they touch a pixel again.
    if (after == byte) return;
    byte = after;
    changed();
}

bool TMapObject::GetPixel(std::int32_t x, std::int32_t y) const
{
    const std::int64_t at = pixelByte(x, y);
    return at >= 0 && (bits_[size_t(at)] & (0x80 >> (x % 8))) != 0;
}

// Steps along the longer axis in single precision. Only the steps inside the raster can
// set a pixel, so the loop covers just those; equal ends set the one pixel.
void TMapObject::RasterLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    if (type_ != Raster) return;
    const std::int64_t dx = std::int64_t(x1) - x0, dy = std::int64_t(y1) - y0;
    if (dx == 0 && dy == 0) {
        SetPixel(x0, y0, true);
        return;
    }
    // A tie counts as steep. Since the two differences are not both zero here, the divisor of the
    // slope is never zero.
    const bool steep = std::llabs(dy) >= std::llabs(dx);
    // The line is other = t * s + u, with s on the longer axis. From (0, 0) to (4, 2), t is 0.5
    // and u is 0, so columns 0 to 4 get rows 0, 0, 1, 1, 2.
    const float t = steep ? float(dx) / float(dy) : float(dy) / float(dx);
    const float u = steep ? float(x0) - float(y0) * t : float(y0) - float(x0) * t;
    // An empty raster gives -1, so the loop does not run at all. Columns run to the end of the
    // padded row, the same limit pixelByte() uses.
    const std::int64_t last = steep ? std::int64_t(rows_) - 1 : std::int64_t(wordsPerRow_) * 32 - 1;
    const std::int64_t from = std::max<std::int64_t>(steep ? std::min(y0, y1) : std::min(x0, x1), 0);
    const std::int64_t to = std::min<std::int64_t>(steep ? std::max(y0, y1) : std::max(x0, x1), last);
    for (std::int64_t s = from; s <= to; ++s) {
        const std::int64_t other = num::truncToI64(double(t * float(s) + u));
        // Keeps the cast to 32 bits within range; SetPixel then drops what still lies beyond the
        // raster.
        if (other < 0 || other > std::numeric_limits<std::int32_t>::max()) continue;
        if (steep) SetPixel(std::int32_t(other), std::int32_t(s), true);
        else SetPixel(std::int32_t(s), std::int32_t(other), true);
    }
}

// Draws the outline without filling it. Each side starts at the corner where the previous one
// ended, and equal corners come down to a single pixel.
void TMapObject::RasterRectangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    RasterLine(x0, y0, x1, y0);
    RasterLine(x1, y0, x1, y1);
    RasterLine(x1, y1, x0, y1);
    RasterLine(x0, y1, x0, y0);
}

void TMapObject::FloodFill(std::int32_t x, std::int32_t y)
{
    fill(x, y, nullptr);
}

void TMapObject::FloodFillClipped(std::int32_t x, std::int32_t y, const MapPointTest &covered)
{
    // An empty test is passed as null, so that fill() never calls an empty function.
    fill(x, y, covered ? &covered : nullptr);
}

// Breadth first: each neighbour that is clear (and not covered) is set as it is queued, so
// no pixel is queued twice and the queue never holds more than the raster's pixels.
// Neighbours outside the raster are never queued.
void TMapObject::fill(std::int32_t x, std::int32_t y, const MapPointTest *covered)
{
    if (type_ != Raster) return;
    // These limits must lie within what pixelByte() accepts. Outside it GetPixel answers false and
    // SetPixel does nothing, so such a pixel would look clear at each visit and the queue would
    // grow without end.
    const std::int64_t w = std::min<std::int64_t>(width_, std::int64_t(wordsPerRow_) * 32);
    const std::int64_t h = std::min(height_, rows_);
    std::vector<Vertex> queue;
    auto visit = [&](std::int64_t px, std::int64_t py) {
        if (px < 0 || py < 0 || px >= w || py >= h) return;
        const Vertex p{std::int32_t(px), std::int32_t(py)};
        if (GetPixel(p.x, p.y)) return;
        // The test works in map coordinates, so the raster's own position is added, in 64 bits and
        // then clamped.
        if (covered && (*covered)(num::clampToI32(std::int64_t(x_) + px),
                                  num::clampToI32(std::int64_t(y_) + py)))
            return;
        SetPixel(p.x, p.y, true);
        queue.push_back(p);
    };
    // The start pixel is neither tested nor queued; it is set when the fill comes back to it from
    // a neighbour. If its four neighbours are set already, nothing is filled, and a start that is
    // itself set still spreads to clear neighbours.
    std::int64_t cx = x, cy = y;
    for (size_t next = 0;; ++next) {
        visit(cx + 1, cy);
        visit(cx - 1, cy);
        visit(cx, cy + 1);
        visit(cx, cy - 1);
        // Tested after the visits, because the first round belongs to the start point, which is
        // not in the queue. The next centre is copied out, as push_back in visit may move the
        // queue's storage.
        if (next == queue.size()) break;
        cx = queue[next].x;
        cy = queue[next].y;
    }
}

// ---- Spatial index ---------------------------------------------------------------------

void TMapObject::indexIn(SpatialGrid<TMapObject> *grid)
{
    gridPlace_.join(grid, this, bounds());
}

void TMapObject::reindex()
{
    gridPlace_.follow(this, bounds());
}

// ---- Vertices --------------------------------------------------------------------------

void TMapObject::UpdateBounds()
{
    const ReindexOnExit reindexed{*this};
    // A polyline without vertices keeps its last bounds, since there is no point to place it at.
    if (type_ != Polyline || vertices_.empty()) return;
    std::int32_t minX = vertices_.front().x, minY = vertices_.front().y;
    std::int32_t maxX = minX, maxY = minY;
    for (const Vertex &v : vertices_) {
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    x_ = minX;
    y_ = minY;
    // The size is the distance between the outermost vertices, so a single vertex gives 0. The
    // full 32-bit range spans 4294967295, which does not fit and is clamped to 2147483647.
    width_ = num::clampToI32(std::int64_t(maxX) - minX);
    height_ = num::clampToI32(std::int64_t(maxY) - minY);
}

// A clamped size hides the far edges, so every vertex may lie on one.
bool TMapObject::onBoundsEdge(Vertex v) const
{
    constexpr std::int32_t clamped = std::numeric_limits<std::int32_t>::max();
    // With x and y both running from 0 to 10, a vertex at (10, 5) is on an edge and (5, 5) is not.
    return v.x == x_ || v.y == y_ || std::int64_t(v.x) == std::int64_t(x_) + width_ ||
           std::int64_t(v.y) == std::int64_t(y_) + height_ || width_ == clamped || height_ == clamped;
}

// A vertex that joins the polyline can only widen its bounds, so they grow in place; a
// clamped size no longer tells the far edge and is worked out again from all vertices.
void TMapObject::extendBounds(Vertex v)
{
    // Must run after the vertex has been stored: a count of one means that v is the first, and
    // whatever bounds were left from before are replaced.
    if (vertices_.size() == 1) {
        x_ = v.x;
        y_ = v.y;
        width_ = height_ = 0;
        return;
    }
    constexpr std::int32_t clamped = std::numeric_limits<std::int32_t>::max();
    if (width_ == clamped || height_ == clamped) return UpdateBounds();
    // The far edges are taken before x_ and y_ move. With x_ 10 and width 5, a vertex at 3 keeps
    // the right edge at 15 and gives x_ 3 and width 12.
    const std::int64_t right = std::max<std::int64_t>(std::int64_t(x_) + width_, v.x);
    const std::int64_t bottom = std::max<std::int64_t>(std::int64_t(y_) + height_, v.y);
    x_ = std::min(x_, v.x);
    y_ = std::min(y_, v.y);
    width_ = num::clampToI32(right - x_);
    height_ = num::clampToI32(bottom - y_);
}

int TMapObject::AddTop(std::int32_t x, std::int32_t y)
{
    const ReindexOnExit reindexed{*this};
    if (type_ != Polyline) return -1;
    changed();
    vertices_.push_back({x, y});
    extendBounds({x, y});
    return int(vertices_.size()) - 1;
}

int TMapObject::InsertTop(std::int64_t index, std::int32_t x, std::int32_t y)
{
    const ReindexOnExit reindexed{*this};
    // An index equal to the number of vertices is allowed and appends. The 64-bit index is checked
    // before it is used as an offset.
    if (type_ != Polyline || index < 0 || index > std::int64_t(vertices_.size())) return -1;
    changed();
    vertices_.insert(vertices_.begin() + index, {x, y});
    extendBounds({x, y});
    return int(index);
}

// Only a vertex on the edge of the bounds can narrow them when it goes.
void TMapObject::DeleteTop(std::int64_t index)
{
    const ReindexOnExit reindexed{*this};
    if (type_ != Polyline || index < 0 || index >= std::int64_t(vertices_.size())) return;
    changed();
    // Copied out because erase overwrites the slot, while the edge test still needs the old
    // position against the old bounds.
    const Vertex gone = vertices_[size_t(index)];
    vertices_.erase(vertices_.begin() + index);
    if (onBoundsEdge(gone)) UpdateBounds();
}

void TMapObject::SetTopCoord(std::int64_t index, std::int32_t x, std::int32_t y)
{
    const ReindexOnExit reindexed{*this};
    if (type_ != Polyline || index < 0 || index >= std::int64_t(vertices_.size())) return;
    // Moving a vertex to where it already is reports no change.
    if (vertices_[size_t(index)] == Vertex{x, y}) return;
    changed();
    const Vertex old = std::exchange(vertices_[size_t(index)], {x, y});
    // A vertex leaving an edge may let the bounds shrink, which needs the full scan. Otherwise the
    // other vertices still hold the edges, and the new position can only widen them.
    if (onBoundsEdge(old)) UpdateBounds();
    else extendBounds({x, y});
}

bool TMapObject::GetTopCoord(std::int64_t index, std::int32_t &x, std::int32_t &y) const
{
    // When this fails, x and y keep the caller's values.
    if (type_ != Polyline || index < 0 || index >= std::int64_t(vertices_.size())) return false;
    x = vertices_[size_t(index)].x;
    y = vertices_[size_t(index)].y;
    return true;
}

// Finds a vertex within 2 units on each axis, which is a square and not a circle. The lowest index
// wins, not the nearest vertex: with (10, 10) and (12, 10), the point (12, 10) answers 0.
int TMapObject::TopAt(std::int32_t x, std::int32_t y) const
{
    if (type_ != Polyline) return -1;
    for (size_t i = 0; i < vertices_.size(); ++i) {
        if (std::llabs(std::int64_t(vertices_[i].x) - x) < 3 &&
            std::llabs(std::int64_t(vertices_[i].y) - y) < 3)
            return int(i);
    }
    return -1;
}

// The second vertex moved along the normal of the first side by the point's signed
// distance from it, in single precision; then the first vertex moved the same way.
void TMapObject::AddRectangleTops(std::int32_t px, std::int32_t py)
{
    if (type_ != Polyline || vertices_.size() != 2) return;
    // Copies, because AddTop below may move the vertex storage.
    const Vertex a = vertices_[0], b = vertices_[1];
    const float dx = float(std::int64_t(b.x) - a.x), dy = float(std::int64_t(b.y) - a.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a NaN is turned away together with 0, before either can be
    // used as a divisor.
    if (!(length > 0)) return;
    // For a side from (0, 0) to (10, 0) and the point (7, 5), h is 5. The third vertex becomes
    // (10, 5) and the fourth (0, 5).
    const float h = (float(std::int64_t(py) - b.y) * dx - float(std::int64_t(px) - b.x) * dy) / length;
    const std::int32_t cx = num::truncToI32(double(float(b.x) - std::trunc(dy * h) / length));
    const std::int32_t cy = num::truncToI32(double(float(b.y) + std::trunc(dx * h) / length));
    AddTop(cx, cy);
    // The fourth vertex is the third plus the first side reversed, in whole numbers, so the
    // opposite side matches the first exactly whatever rounding the third went through.
    AddTop(wrapAdd(cx, num::low32(std::int64_t(a.x) - b.x)),
           wrapAdd(cy, num::low32(std::int64_t(a.y) - b.y)));
}

int TMapObject::AddOrthogonalTop(std::int32_t px, std::int32_t py)
{
    if (type_ != Polyline) return -1;
    if (vertices_.empty()) return AddTop(px, py);
    const Vertex last = vertices_.back();
    // The new side follows the axis with the larger distance, and a tie goes horizontal. From (10,
    // 10), the point (17, 13) adds (17, 10).
    if (std::llabs(std::int64_t(px) - last.x) >= std::llabs(std::int64_t(py) - last.y))
        return AddTop(px, last.y);
    return AddTop(last.x, py);
}

// ---- Content and position --------------------------------------------------------------

void TMapObject::Clear()
{
    // Reports a change only if something will go. A polyline is tested for any vertex, because
    // HasContent() does not count a single one although it is removed too.
    if (type_ == Polyline ? !vertices_.empty() : HasContent() || state_ != -1) changed();
    switch (type_) {
    case Raster:
        // Clears the pixels and keeps the buffer and its size, so the raster can be drawn on again
        // without AllocRaster.
        std::fill_n(bits_.get(), rasterBits().size(), std::uint8_t(0));
        break;
    case Polyline:
        vertices_.clear();
        break;
    case LibraryMark:
        markIndex_ = -1;
        break;
    case MultiState:
        // With no state chosen, the object does not point at a picture that is about to be
        // deleted.
        state_ = -1;
        while (states_->get_Count() > 0) states_->Delete(0);
        break;
    }
}

bool TMapObject::HasContent() const
{
    switch (type_) {
    case Raster:
        return std::ranges::any_of(rasterBits(), [](std::uint8_t b) { return b != 0; });
    case Polyline:
        // One vertex alone makes no line, so it does not count as content.
        return vertices_.size() > 1;
    case LibraryMark:
        return markIndex_ != -1;
    default:
        return states_->get_Count() > 0;
    }
}

void TMapObject::SetPosition(std::int32_t x, std::int32_t y)
{
    const ReindexOnExit reindexed{*this};
    // A polyline's position follows from its vertices, so it can be shifted by Move() but not
    // placed here.
    if (type_ == Polyline || (x == x_ && y == y_)) return;
    changed();
    x_ = x;
    y_ = y;
}

void TMapObject::Move(std::int32_t dx, std::int32_t dy)
{
    const ReindexOnExit reindexed{*this};
    if (dx == 0 && dy == 0) return;
    changed();
    if (type_ != Polyline) {
        x_ = wrapAdd(x_, dx);
        y_ = wrapAdd(y_, dy);
        return;
    }
    for (Vertex &v : vertices_) v = {wrapAdd(v.x, dx), wrapAdd(v.y, dy)};
    // The bounds are worked out afresh instead of shifted, because wrapping can carry some
    // vertices past the 32-bit limit and leave others, which changes the extent.
    UpdateBounds();
}

// ---- Chunks ----------------------------------------------------------------------------

std::uint32_t TMapObject::sizeWord() const
{
    // Just 16 bits of the size survive storing: 70000 comes back as 4464.
    return (std::uint32_t(captionSize) & 0xFFFF) | (notScaled ? kNotScaledBit : 0);
}

void TMapObject::setSizeWord(std::uint32_t word)
{
    captionSize = std::int32_t(word & 0xFFFF);
    notScaled = (word & kNotScaledBit) != 0;
}

void TMapObject::writeCaption(ByteWriter &w) const
{
    w.writeInt32(captionDx);
    w.writeInt32(captionDy);
    w.writeInt32(captionAngle);
    w.writeUInt32(sizeWord());
    w.writeUInt32(captionColor_);
}

void TMapObject::readCaption(ByteReader &r)
{
    // Seeded with the current values, so that a read which stores nothing leaves the caption as it
    // was.
    std::uint32_t size = sizeWord(), captionColor = captionColor_;
    r.readInt32(captionDx);
    r.readInt32(captionDy);
    r.readInt32(captionAngle);
    r.readUInt32(size);
    r.readUInt32(captionColor);
    setSizeWord(size);
    captionColor_ = captionColor & 0x00FFFFFF; // reading is no change
}

// Vertices are stored as they lie in memory on a little-endian machine: x then y, 32 bits
// each; elsewhere each word is converted.
void TMapObject::writeVertices(ByteWriter &w) const
{
    // Relies on Vertex being two 32-bit integers without padding; ReadChunk likewise counts 8
    // bytes for each vertex.
    const auto *raw = reinterpret_cast<const char *>(vertices_.data());
    if constexpr (std::endian::native == std::endian::little) {
        w.writeBytes({raw, vertices_.size() * sizeof(Vertex)});
    } else {
        for (const Vertex &v : vertices_) {
            w.writeInt32(v.x);
            w.writeInt32(v.y);
        }
    }
}

bool TMapObject::readVertices(ByteReader &r)
{
    auto *raw = reinterpret_cast<unsigned char *>(vertices_.data());
    // Fills the vertices in place, so the caller must have sized the vector first. After a failure
    // their contents are not to be used, and ReadChunk clears them.
    if (!r.readInto(raw, std::int64_t(vertices_.size()) * std::int64_t(sizeof(Vertex)))) return false;
    if constexpr (std::endian::native != std::endian::little) {
        for (Vertex &v : vertices_) {
            const auto *p = reinterpret_cast<const unsigned char *>(&v);
            // Both words are read before the assignment writes over the bytes they come from.
            v = {std::int32_t(le::getU32(p)), std::int32_t(le::getU32(p + 4))};
        }
    }
    return true;
}

std::int64_t TMapObject::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunkTagOf(type_));
    w.writeInt32(reserved_);
    switch (type_) {
    case Raster:
        w.writeInt32(x_);
        w.writeInt32(y_);
        w.writeInt32(width_);
        w.writeInt32(height_);
        w.writeInt32(wordsPerRow_);
        w.writeInt32(rows_);
        // The colour is written as get_Color gives it, not as the inverted word, so reading has to
        // pass it through set_Color.
        w.writeUInt32(get_Color());
        writeCaption(w);
        w.writeBytes({reinterpret_cast<const char *>(bits_.get()), rasterBits().size()});
        break;
    case Polyline: {
        w.writeUInt32(get_Color());
        writeCaption(w);
        w.writeUInt32(colorA_);
        w.writeInt32(markIndex_);
        w.writeUInt32(lineWord_);
        w.writeInt32(TopsCount());
        writeVertices(w);
        break;
    }
    case LibraryMark:
        w.writeInt32(x_);
        w.writeInt32(y_);
        w.writeUInt32(get_Color());
        writeCaption(w);
        w.writeInt32(markIndex_);
        break;
    case MultiState:
        w.writeInt32(x_);
        w.writeInt32(y_);
        w.writeUInt32(get_Color());
        writeCaption(w);
        // The pictures come before the parameter values, and ReadChunk reads the two children in
        // this order.
        w.writeChild(*states_);
        break;
    }
    w.writeChild(values_);
    return w.finish();
}

// The layer has made the object with the type its tag names; a tag of another type reads
// nothing. Every size and count is checked against the body before anything is allocated.
std::int64_t TMapObject::ReadChunk(ByteStream &stream, std::int64_t position)
{
    const ReindexOnExit reindexed{*this};
    ChunkReader r(stream, position);
    if (r.tag() != chunkTagOf(type_)) {
        // Another kind's chunk, or an object version not known here: the empty object stays
        // at its place, so that indexes into the layer and bindings to it hold.
        if (r.valid()) r.countNotOpened(chunktag::kindOf(chunkTagOf(type_)));
        // Even an object whose chunk was not read gets its parameter values.
        EnsureParamValues();
        return r.finish();
    }
    r.readInt32(reserved_);
    std::uint32_t color = 0;
    switch (type_) {
    case Raster: {
        // The stored geometry goes into locals, so that the members still describe the buffer
        // actually held until AllocRaster replaces both.
        std::int32_t width = 0, height = 0, words = 0, rows = 0;
        r.readInt32(x_);
        r.readInt32(y_);
        r.readInt32(width);
        r.readInt32(height);
        r.readInt32(words);
        r.readInt32(rows);
        r.readUInt32(color);
        readCaption(r);
        set_Color(color);
        if (!r.ok()) break;
        // The stored geometry must be the one the size gives (no bits for a size below 1),
        // and the bits must be there; anything else is a damaged chunk. Words are compared
        // with the words left, so that no stored count can overflow.
        const bool sized = width >= 1 && height >= 1;
        // Width 33 and height 10 must come with 2 words and 10 rows, which is 80 bytes. The
        // product of two non-negative 32-bit counts fits 64 bits, and the comparison with the
        // bytes left comes before the multiplication by 4.
        const std::int64_t words64 = words, rows64 = rows;
        const bool matches = words >= 0 && rows >= 0 &&
                             (sized ? words64 == (std::int64_t(width) + 31) / 32 && rows == height
                                    : words64 * rows64 == 0);
        if (!matches || words64 * rows64 > r.bytesLeft() / 4) {
            r.fail();
            break;
        }
        const std::int64_t stored = words64 * rows64 * 4;
        std::string bits;
        // If no raster can be made, the stored bits are stepped over, so that the parameter values
        // behind them are still read from the right place.
        if (sized && AllocRaster(width, height) == 0 && r.readBytes(stored, bits))
            std::memcpy(bits_.get(), bits.data(), bits.size());
        else
            r.skip(stored);
        break;
    }
    case Polyline: {
        std::int32_t count = 0;
        r.readUInt32(color);
        set_Color(color);
        readCaption(r);
        r.readUInt32(colorA_);
        r.readInt32(markIndex_);
        r.readUInt32(lineWord_);
        if (!r.readCount(count, 8)) break;
        // The vector is sized first because readVertices fills it in place. The chunk holds no
        // bounds for a polyline, so they are worked out from the vertices afterwards.
        vertices_.resize(size_t(count));
        if (!readVertices(r)) vertices_.clear();
        UpdateBounds();
        break;
    }
    case LibraryMark: {
        std::int32_t index = -1;
        r.readInt32(x_);
        r.readInt32(y_);
        r.readUInt32(color);
        readCaption(r);
        r.readInt32(index);
        // The index must come before the colour: set_Color finds the prototype through it, and the
        // size of the chosen state then replaces the prototype's own.
        set_MarkIndex(index);
        set_Color(color);
        break;
    }
    case MultiState:
        r.readInt32(x_);
        r.readInt32(y_);
        r.readUInt32(color);
        readCaption(r);
        r.readChild(*states_);
        break;
    }
    r.readChild(values_);
    EnsureParamValues();
    // Waits until the pictures are read, because the state byte is checked against their count.
    // With 0x02000000 and three pictures the state becomes 2; against an empty list the byte would
    // be ignored.
    if (type_ == MultiState) set_Color(color);
    return r.finish();
}

// ---- Script members --------------------------------------------------------------------

std::span<const Member<TMapObject>> TMapObject::members()
{
    // Each row gives a number, the script name, the kind, the argument letters and the handler.
    // The letters must agree with how the handler fetches its arguments: "i" goes with intArg, "v"
    // with a variant slot that can also be written back, as in GetTopCoord.
    static const Member<TMapObject> table[] = {
        {1, "Color", MemberKind::GetPut, "v", &TMapObject::ColorMember},
        {2, "ColorA", MemberKind::GetPut, "v", &TMapObject::ColorAMember},
        {3, "CaptionX", MemberKind::GetPut, "v", &TMapObject::CaptionXMember},
        {4, "CaptionY", MemberKind::GetPut, "v", &TMapObject::CaptionYMember},
        {5, "CaptionColor", MemberKind::GetPut, "v", &TMapObject::CaptionColorMember},
        {6, "CaptionSize", MemberKind::GetPut, "v", &TMapObject::CaptionSizeMember},
        {7, "LineWidth", MemberKind::GetPut, "v", &TMapObject::LineWidthMember},
        {8, "MarkIndex", MemberKind::GetPut, "v", &TMapObject::MarkIndexMember},
        {9, "Params", MemberKind::Get, "", &TMapObject::ParamsMember},
        {10, "PictList", MemberKind::Get, "", &TMapObject::PictListMember},
        {11, "PictIndex", MemberKind::Get, "", &TMapObject::PictIndexMember},
        {12, "TopsCount", MemberKind::Get, "", &TMapObject::TopsCountMember},
        {13, "Type", MemberKind::Get, "", &TMapObject::TypeMember},
        {14, "X", MemberKind::Get, "", &TMapObject::XMember},
        {15, "Y", MemberKind::Get, "", &TMapObject::YMember},
        {16, "Width", MemberKind::Get, "", &TMapObject::WidthMember},
        {17, "Height", MemberKind::Get, "", &TMapObject::HeightMember},
        {18, "AddTop", MemberKind::Method, "ii", &TMapObject::AddTopMember},
        {19, "InsertTop", MemberKind::Method, "iii", &TMapObject::InsertTopMember},
        {20, "GetTopCoord", MemberKind::Method, "ivv", &TMapObject::GetTopCoordMember},
        {21, "Move", MemberKind::Method, "ii", &TMapObject::MoveMember},
        {22, "SetTopCoord", MemberKind::Method, "iii", &TMapObject::SetTopCoordMember},
        {23, "ConstSize", MemberKind::GetPut, "v", &TMapObject::ConstSizeMember},
    };
    return table;
}

void TMapObject::ColorMember(Invocation &call)
{
    // The setter receives a signed number, so 0xFFFFFFFF arrives as -1; the cast restores the same
    // bits.
    numberProperty(call, [this] { return get_Color(); },
                   [this](std::int32_t v) { set_Color(std::uint32_t(v)); });
}

void TMapObject::ColorAMember(Invocation &call)
{
    numberProperty(call, [this] { return colorA_; }, [this](std::int32_t v) { setColorA(std::uint32_t(v)); });
}

void TMapObject::CaptionXMember(Invocation &call)
{
    // The setter takes both offsets, so the one not being put is passed back unchanged.
    numberProperty(call, [this] { return captionDx; }, [this](std::int32_t v) { setCaptionOffset(v, captionDy); });
}

void TMapObject::CaptionYMember(Invocation &call)
{
    numberProperty(call, [this] { return captionDy; }, [this](std::int32_t v) { setCaptionOffset(captionDx, v); });
}

void TMapObject::CaptionColorMember(Invocation &call)
{
    numberProperty(call, [this] { return captionColor_; },
                   [this](std::int32_t v) { set_CaptionColor(std::uint32_t(v)); });
}

void TMapObject::CaptionSizeMember(Invocation &call)
{
    numberProperty(call, [this] { return captionSize; }, [this](std::int32_t v) { setCaptionSize(v); });
}

// The get tells a polyline (true) from a polygon (false), not the width.
void TMapObject::LineWidthMember(Invocation &call)
{
    std::int32_t value = 0;
    // A value that does not convert leaves the width alone. One that does is cut to its low byte,
    // so 256 stores 0.
    if (call.isPut() && VariantToInt(&call.variantArg(0), value)) setLineWidth(std::uint8_t(value));
    call.returnBool(LineWidth() != 0);
}

void TMapObject::MarkIndexMember(Invocation &call)
{
    // Goes through set_MarkIndex, so that a library mark's size follows the new index.
    numberProperty(call, [this] { return markIndex_; }, [this](std::int32_t v) { set_MarkIndex(v); });
}

void TMapObject::ParamsMember(Invocation &call)
{
    call.returnChild(&values_);
}

void TMapObject::PictListMember(Invocation &call)
{
    // The constructor creates a list just for the multi-state form; for the others the pointer
    // handed on is null.
    call.returnChild(states_);
}

void TMapObject::PictIndexMember(Invocation &call)
{
    // The answer is -1 while no state is chosen.
    call.returnInt(state_);
}

void TMapObject::TopsCountMember(Invocation &call)
{
    call.returnInt(TopsCount());
}

void TMapObject::TypeMember(Invocation &call)
{
    call.returnInt(type_);
}

void TMapObject::XMember(Invocation &call)
{
    call.returnInt(x_);
}

void TMapObject::YMember(Invocation &call)
{
    call.returnInt(y_);
}

void TMapObject::WidthMember(Invocation &call)
{
    // For a polyline this is the distance between its outermost vertices, so one vertex alone
    // answers 0.
    call.returnInt(width_);
}

void TMapObject::HeightMember(Invocation &call)
{
    call.returnInt(height_);
}

void TMapObject::AddTopMember(Invocation &call)
{
    call.returnInt(AddTop(call.intArg(0), call.intArg(1)));
}

void TMapObject::InsertTopMember(Invocation &call)
{
    // Unlike AddTop, the resulting index is not handed back, so a script does not learn from the
    // call whether the insert was refused.
    InsertTop(call.intArg(0), call.intArg(1), call.intArg(2));
}

// X and Y go back into their argument slots and come in a record; an index out of range
// answers null and leaves the arguments as they were.
void TMapObject::GetTopCoordMember(Invocation &call)
{
    std::int32_t x = 0, y = 0;
    if (!GetTopCoord(call.intArg(0), x, y)) return;
    call.returnFields({{"X", x}, {"Y", y}}, 1);
}

void TMapObject::MoveMember(Invocation &call)
{
    Move(call.intArg(0), call.intArg(1));
}

void TMapObject::SetTopCoordMember(Invocation &call)
{
    // An index out of range is ignored without an answer to the script.
    SetTopCoord(call.intArg(0), call.intArg(1), call.intArg(2));
}

void TMapObject::ConstSizeMember(Invocation &call)
{
    bool value = false;
    // A value that does not convert to a boolean leaves the flag alone, and the call then answers
    // with the current one.
    if (call.isPut() && VariantToBool(&call.variantArg(0), value)) setNotScaled(value);
    call.returnBool(notScaled);
}
