// One object of a map layer, of a type fixed when it is made: a two-colour raster, a
// polyline or polygon, a mark of the document's library of cartographic marks, or a
// multi-state mark with its own state pictures. Holds the geometry, the colours, the
// caption settings and the property values; offers the editing operations of the map
// editor and of scripts, and reads and writes the four object chunks.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/InlineVector.h"
#include "docmodel/SlotPool.h"
#include "docmodel/SpatialGrid.h"
#include "docmodel/TObjectParam.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class ByteReader;
class ByteWriter;
class TMapMarks;
class TMapObject;
class TMapPage;
class TParams;
namespace gdi {
class Dc;
}

// The objects of a document's library of cartographic marks as the objects that point into
// it see them: the library's list, which reads null once the library is gone.
using MarkLibraryList = std::shared_ptr<const OwnedList<TMapObject> *const>;
// What an object holds to find that library: a slot its layer shares with all its objects,
// so that a layer moved to another document repoints them all at once.
using MarkLibraryRef = std::shared_ptr<MarkLibraryList>;

class TMapObject final : public ScriptClass<TMapObject> {
public:
    static std::span<const Member<TMapObject>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    enum Type : std::int32_t { Raster = 0, Polyline = 1, LibraryMark = 2, MultiState = 3 };
    struct Vertex {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool operator==(const Vertex &) const = default;
    };
    static_assert(sizeof(Vertex) == 8, "vertices are read and written as stored");
    static bool isType(std::int32_t type) { return type >= Raster && type <= MultiState; }

    // Objects lie in blocks of their own (SlotPool), so that a layer of millions is read and
    // dropped a block at a time.
    static void *operator new(size_t size);
    static void operator delete(void *object, size_t size);
    // The slots of many objects made on one thread (a part of a layer read on several):
    // `new (run) TMapObject(...)` takes them from the blocks a run at a time.
    class SlotRun {
    public:
        SlotRun();

    private:
        friend class TMapObject;
        SlotPool::Run run_;
    };
    static void *operator new(size_t size, SlotRun &run);
    static void operator delete(void *object, SlotRun &run);

    // A raster object without a mark library.
    TMapObject(TMapPage *page, TParams *schema);
    // `type` 0..3 (another value is taken as 0); `library` may be null.
    TMapObject(TMapPage *page, TParams *schema, std::int32_t type, MarkLibraryRef library);
    // What the objects of a layer are made with. A thread that makes many objects at once
    // has a weak reference and a library slot of its own (SharedCells), so that the threads
    // do not all count references on the same ones.
    struct Links {
        TMapPage *page;
        TParams *schema;
        TParams::WeakRef schemaRef; // schema's
        MarkLibraryRef library;     // may be null
    };
    TMapObject(const Links &links, std::int32_t type);

    std::int32_t type() const { return type_; }
    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    TMapPage *page() const { return page_.get(); }
    TObjectParam *values() const { return &values_; }
    // An empty value for every schema ID the object has no value for.
    void EnsureParamValues();

    // ---- Colours ----
    // Types 0 and 1 keep the colour; type 2 also keeps the top byte, which selects the
    // state of a multi-state prototype; type 3 reads the top byte as the current state
    // (255 for none) and answers only that.
    void set_Color(std::uint32_t value);
    std::uint32_t get_Color() const;
    // What drawing shows of the object: its colour as get_Color answers it, its current
    // state, its size and whether it keeps its own size at every zoom.
    struct Look {
        std::uint32_t color;
        std::int32_t state;
        std::int32_t width;
        std::int32_t height;
        bool notScaled;
    };
    Look look() const { return {get_Color(), state_, width_, height_, notScaled}; }
    // The look set_Color(color) and setNotScaled(notScaled) would give, worked out without
    // changing the object: a library mark draws its prototype so, in its own colour.
    Look lookIn(std::uint32_t color, bool notScaled) const;
    void set_CaptionColor(std::uint32_t value) { assign(captionColor_, value & 0x00FFFFFF); }
    std::uint32_t get_CaptionColor() const { return captionColor_; }
    std::uint32_t colorA() const { return colorA_; }
    void setColorA(std::uint32_t value) { assign(colorA_, value); }

    // ---- Caption and scaling ----
    // Read here; changed through the setters, which tell the document.
    void setCaptionOffset(std::int32_t dx, std::int32_t dy)
    {
        assign(captionDx, dx);
        assign(captionDy, dy);
    }
    void setCaptionAngle(std::int32_t angle) { assign(captionAngle, angle); }
    void setCaptionSize(std::int32_t size) { assign(captionSize, size); }
    void setNotScaled(bool value) { assign(notScaled, value); }
    std::int32_t captionDx = 0;
    std::int32_t captionDy = 0;
    std::int32_t captionAngle = 0; // tenths of a degree
    std::int32_t captionSize = 16; // the file keeps the low 16 bits
    bool notScaled = false;

    // ---- Selection ----
    // Set and cleared by the map editor; the page keeps the selected objects of its layers
    // (TMapPage::selectedObjects). Not saved and no change of the document.
    bool selected() const { return selected_; }
    void setSelected(bool selected);

    // ---- Marks ----
    std::int32_t markIndex() const { return markIndex_; }
    // A library mark also takes its size from the library object (0 x 0 when none).
    void set_MarkIndex(std::int32_t index);
    std::int32_t currentState() const { return state_; }
    // The state pictures of a multi-state object; null for the other types.
    TMapMarks *stateMarks() const { return states_; }
    // The library object at the mark index; null when there is none.
    TMapObject *prototype() const;

    // ---- Lines ----
    std::uint8_t LineWidth() const { return std::uint8_t(lineWord_); }
    void setLineWidth(std::uint8_t width) { assign(lineWord_, (lineWord_ & ~0xFFu) | width); }

    // ---- Raster (type 0; other types do nothing and answer false) ----
    std::int32_t wordsPerRow() const { return wordsPerRow_; }
    std::int32_t rows() const { return rows_; }
    // The bits in file order: rows from the bottom up, each padded to 32 bits, pixel x of
    // a row in bit 7 - x % 8 of byte x / 8.
    std::span<const std::uint8_t> rasterBits() const
    {
        return {bits_.get(), size_t(wordsPerRow_) * size_t(rows_) * 4};
    }
    // A clear raster of the size: 0 done, 1 refused (a size below 1, or more bits than a
    // chunk can hold), which leaves no raster.
    int AllocRaster(std::int32_t width, std::int32_t height);
    // The new size with the old words kept at the top-left corner, whole 32-bit words at
    // a time; a size that AllocRaster refuses leaves the raster as it was.
    void ResizeRaster(std::int32_t width, std::int32_t height);
    // Column x, row y from the top; points outside the rows' words are ignored (false).
    void SetPixel(std::int32_t x, std::int32_t y, bool set);
    bool GetPixel(std::int32_t x, std::int32_t y) const;
    void RasterLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
    void RasterRectangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
    // Fills the clear area around (x, y), four-connected; the start pixel itself is set
    // only when the fill comes back to it.
    void FloodFill(std::int32_t x, std::int32_t y);
    // Whether something else covers a map point: the clipped fill leaves such pixels.
    using MapPointTest = std::function<bool(std::int32_t mapX, std::int32_t mapY)>;
    // The fill of FloodFill, leaving every pixel whose map point (x() + column,
    // y() + row) `covered` answers true for. The caller asks the page for the objects at
    // the point, leaving this object out.
    void FloodFillClipped(std::int32_t x, std::int32_t y, const MapPointTest &covered);

    // ---- Vertices (type 1; other types do nothing and answer -1) ----
    int TopsCount() const { return int(vertices_.size()); }
    std::span<const Vertex> vertices() const { return {vertices_.data(), vertices_.size()}; }
    int AddTop(std::int32_t x, std::int32_t y);
    // 0..count (count appends); -1 for another index.
    int InsertTop(std::int64_t index, std::int32_t x, std::int32_t y);
    void DeleteTop(std::int64_t index);
    void SetTopCoord(std::int64_t index, std::int32_t x, std::int32_t y);
    // False (outputs unwritten) for an index out of range.
    bool GetTopCoord(std::int64_t index, std::int32_t &x, std::int32_t &y) const;
    // The first vertex closer than 3 in both x and y, or -1.
    int TopAt(std::int32_t x, std::int32_t y) const;
    // With exactly two vertices: completes the rectangle whose far side passes through
    // (px, py). Two equal vertices give no rectangle.
    void AddRectangleTops(std::int32_t px, std::int32_t py);
    // Appends a vertex that makes an axis-parallel segment from the last one.
    int AddOrthogonalTop(std::int32_t px, std::int32_t py);
    // x, y, width and height from the vertices; nothing changes without a vertex.
    void UpdateBounds();

    // ---- Content and position ----
    void Clear();
    bool HasContent() const;
    // Types 0, 2 and 3.
    void SetPosition(std::int32_t x, std::int32_t y);
    void Move(std::int32_t dx, std::int32_t dy);

    // ---- Drawing and hit testing (TMapObjectDraw.cpp) ----
    // Draws the object for the view origin (ox, oy) in map points, a view of the given size
    // in pixels and the zoom in percent: 1 when drawn, 0 when culled (or a polyline of fewer
    // than two vertices).
    int Draw(gdi::Dc &dc, std::int32_t ox, std::int32_t oy, std::int32_t viewWidth,
             std::int32_t viewHeight, double zoom) const;
    // Whether the map point hits the object.
    bool HitTest(std::int32_t px, std::int32_t py) const;

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // The layer lets the object go: a script that still holds it keeps an object of no page.
    void detach();

    // Raises the revision of the document through the layer's schema (TParams::changed):
    // every change of what the object saves passes through it.
    void changed();

    // ---- Place in the layer's spatial index ----
    // The bounds as a box of map points, edges included.
    MapBox bounds() const { return {x_, y_, std::int64_t(x_) + width_, std::int64_t(y_) + height_}; }
    // The object's index in its layer, which the layer keeps up; paints and hit tests take
    // the objects the grid finds in this order.
    int slot() const { return slot_; }
    void setSlot(int slot) { slot_ = slot; }
    // Moves the object into `grid` (none takes it out), where every change of its bounds
    // follows it.
    void indexIn(SpatialGrid<TMapObject> *grid);
    // The layer cleared its grid whole: the object is in no grid from here on.
    void forgetGrid() { gridPlace_.forget(); }
    // Whether the last reference may be released on another thread (BackgroundRelease):
    // nobody else holds the object or its values, nor its state pictures or anything of
    // them, and it is not selected, since it would leave its page's selection as it goes.
    bool releasesAlone() const;

protected:
    ~TMapObject() override;

private:
    // Sets a field, telling the document when the value is a new one.
    template <class T, class V>
    void assign(T &field, V value)
    {
        if (field == T(value)) return;
        field = T(value);
        changed();
    }
    // The byte offset of the word that holds pixel x of row y from the top, or -1.
    std::int64_t pixelByte(std::int32_t x, std::int32_t y) const;
    void fill(std::int32_t x, std::int32_t y, const MapPointTest *covered);
    // The state `stateByte` names (255 is none) when it lies below `count`.
    static std::optional<std::int32_t> stateBelow(std::uint32_t stateByte, int count);
    // The colour as kept (complemented, with the extra byte on top) for a colour given to
    // set_Color, and the colour get_Color answers for what is kept.
    std::uint32_t colorWordOf(std::uint32_t value) const;
    std::uint32_t colorOf(std::uint32_t word, std::int32_t state) const;
    std::uint32_t sizeWord() const;
    void setSizeWord(std::uint32_t word);
    // Brings the object's place in its grid up to its bounds; every operation that may
    // change them ends with it, through this guard.
    void reindex();
    struct ReindexOnExit {
        TMapObject &object;
        ~ReindexOnExit() { object.reindex(); }
    };
    // Whether the vertex lies on an edge of the polyline's bounds.
    bool onBoundsEdge(Vertex v) const;
    // Widens the bounds to take in the vertex just added.
    void extendBounds(Vertex v);
    void readCaption(ByteReader &r);
    void writeVertices(ByteWriter &w) const;
    // Fills the vertex array as sized; false when the bytes are not there.
    bool readVertices(ByteReader &r);
    void writeCaption(ByteWriter &w) const;

    void ColorMember(Invocation &call);
    void ColorAMember(Invocation &call);
    void CaptionXMember(Invocation &call);
    void CaptionYMember(Invocation &call);
    void CaptionColorMember(Invocation &call);
    void CaptionSizeMember(Invocation &call);
    void LineWidthMember(Invocation &call);
    void MarkIndexMember(Invocation &call);
    void ParamsMember(Invocation &call);
    void PictListMember(Invocation &call);
    void PictIndexMember(Invocation &call);
    void TopsCountMember(Invocation &call);
    void TypeMember(Invocation &call);
    void XMember(Invocation &call);
    void YMember(Invocation &call);
    void WidthMember(Invocation &call);
    void HeightMember(Invocation &call);
    void AddTopMember(Invocation &call);
    void InsertTopMember(Invocation &call);
    void GetTopCoordMember(Invocation &call);
    void MoveMember(Invocation &call);
    void SetTopCoordMember(Invocation &call);
    void ConstSizeMember(Invocation &call);

    // A layer holds objects by the million: the fields lie in an order that leaves no gaps,
    // the small ones together.
    std::int32_t reserved_ = 0;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t wordsPerRow_ = 0;
    std::int32_t rows_ = 0;
    std::int32_t markIndex_ = -1;
    std::uint32_t colorA_ = 0;
    std::uint32_t lineWord_ = 0; // the width in the low byte; the rest kept as read
    std::uint32_t color_ = 0; // the colour bytes complemented, the extra byte on top
    std::uint32_t captionColor_ = 0;
    int slot_ = -1;
    std::int16_t state_ = -1; // -1 for none, else a state byte below 255
    bool selected_ = false;
    std::uint8_t type_;
    std::unique_ptr<std::uint8_t[]> bits_; // wordsPerRow_ * rows_ * 4 bytes
    // A polyline of up to ten vertices keeps them inside the object.
    InlineVector<Vertex, 10> vertices_;
    MarkLibraryRef library_;
    TMapMarks *states_ = nullptr;
    // The values inside the object: one allocation holds both.
    mutable TObjectParam values_;
    ParentPointer<TMapPage> page_;
    GridPlace<TMapObject> gridPlace_;
};
