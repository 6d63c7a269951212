// A comm object: a line through its nodes, drawn with its colour and width or with a comm
// mark repeated along it, or a device, a comm mark drawn at node 0 with the other nodes as
// terminals. Places its nodes (linking them with every node at the same point), moves and
// copies itself, keeps its bounds and its state table, and reads and writes its chunk.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/CommLinks.h"
#include "docmodel/SpatialGrid.h"
#include "docmodel/TMapCommNode.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <span>
#include <string>

namespace gdi {
class Dc;
}

class TMapComms;
class TMapCommLevels;
class TMapCommStatus;
class TMapMarks;
class TMapPage;
class TObjectParam;
class TParams;

// How a comm's caption is drawn; read and written in place by the editors.
struct TMapCommCaption {
    std::uint32_t color = 0;
    std::uint16_t segment = 0;  // the line segment the caption stands against
    std::uint8_t placement = 0; // placement bits
    std::uint8_t size = 16;
    bool operator==(const TMapCommCaption &) const = default;
};

class TMapComm : public ScriptClass<TMapComm> {
public:
    static std::span<const Member<TMapComm>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    enum : std::int32_t { ObjectKey = 0, ObjectName = 1, Caption = 2 };
    enum : std::int32_t { OneWayFlag = 1 };

    // Values bound to `schema` (not counted), an empty state table; none of the back
    // pointers is counted.
    TMapComm(TParams *schema, TMapCommLevels *levels, TMapComms *layer);

    TMapCommLevels *levels() const { return levels_.get(); }
    TMapComms *layer() const { return layer_.get(); }
    TMapPage *page() const;
    TMapMarks *commMarks() const;
    TObjectParam *values() const { return values_; }
    TMapCommStatus *states() const { return states_; }

    // ---- Nodes ----
    int get_NodesCount() const { return nodes_.size(); }
    TMapCommNode *get_Node(std::int64_t index) const { return nodes_.at(index); }
    int IndexOfNode(const TMapCommNode *node) const { return nodes_.indexOf(node); }
    int indexOfNode(const TMapCommNode *node, int &hint) const;
    // Outputs untouched out of range.
    void GetNodeCoord(std::int64_t index, std::int32_t &x, std::int32_t &y) const;
    // The node's (comm layer, comm, node) indices; fields are -1 where the comm or the node
    // has no place.
    CommAddress GetNodeAddress(const TMapCommNode *node) const;
    // (comm layer index, comm index), -1 where there is none.
    CommAddress address() const;
    // The comm layer index, "/", the comm index.
    std::string get_TextID() const;

    // Appends a node and places it; returns the index it was appended at, also when the
    // placement removed it again (callers check it against the node count).
    int AddNode(std::int32_t x, std::int32_t y);
    // 0..count; -1 (nothing done) for another index.
    int InsertNode(std::int64_t index, std::int32_t x, std::int32_t y);
    void DeleteNode(std::int64_t index);
    void Clear();
    // Moves node `index`: its links go, it is merged into a line neighbour at the same
    // point, or else linked both ways with every node at the point.
    void SetNodeCoord(std::int64_t index, std::int32_t x, std::int32_t y);
    // Moves the comm by (dx, dy); with `drag` the line nodes linked to its nodes within its
    // comm layer follow them.
    void Move(std::int32_t dx, std::int32_t dy, bool drag);
    // Moves several comms together: every node moves once, the linked line nodes follow
    // (with `drag`), and the links are made again once everything stands.
    static void MoveTogether(std::span<TMapComm *const> comms, std::int32_t dx, std::int32_t dy,
                             bool drag);
    // The same with a step of its own for each comm; a node that two steps would move goes
    // with the first.
    struct CommMove {
        TMapComm *comm;
        std::int32_t dx;
        std::int32_t dy;
    };
    static void MoveEach(std::span<const CommMove> moves, bool drag);
    // Makes this (new, empty) comm a copy of `source` with its bounds' corner at (x, y):
    // nodes, colour, width, picture and the nodes' roles, with every state.
    void CopyFrom(TMapComm &source, std::int32_t x, std::int32_t y);

    // ---- Bounds ----
    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    void UpdateBounds();
    // The bounds as a box of map points, edges included.
    MapBox bounds() const { return {x_, y_, std::int64_t(x_) + width_, std::int64_t(y_) + height_}; }
    // The box the layer's grid keeps the comm under: its bounds and its nodes (a device's
    // nodes may lie outside its mark).
    MapBox gridBox() const;
    // The comm's index in its layer, which the layer keeps up, and its place in the layer's
    // grid, which follows every change of its grid box (none takes it out).
    int slot() const { return slot_; }
    void indexIn(SpatialGrid<TMapComm> *grid);

    // ---- Appearance ----
    bool isLine() const { return markIndex_ < 0; }
    std::int32_t get_MarkIndex() const { return markIndex_; }
    // An index that names no comm mark makes the comm a line and deletes its states.
    void set_MarkIndex(std::int32_t index);
    std::int32_t get_FillMarkIndex() const { return fillMarkIndex_; }
    void set_FillMarkIndex(std::int32_t index);
    std::uint32_t get_Color() const { return color_; }
    void set_Color(std::uint32_t color) { assign(color_, color); }
    std::int32_t get_Width() const { return lineWidth_; }
    void set_Width(std::int32_t value) { assign(lineWidth_, value & 0xFF); }
    bool get_OneWay() const { return (flags_ & OneWayFlag) != 0; }
    void set_OneWay(bool oneWay) { assign(flags_, oneWay ? flags_ | OneWayFlag : flags_ & ~OneWayFlag); }
    const TMapCommCaption &get_CaptionStyle() const { return caption_; }
    void set_CaptionStyle(const TMapCommCaption &caption) { assign(caption_, caption); }

    // ---- Selection ----
    // Set and cleared by the map editor; the layer keeps its selected comms
    // (TMapComms::selectedComms). Not saved and no change of the document.
    bool selected() const { return selected_; }
    void setSelected(bool selected);

    // ---- Drawing and hit testing (TMapCommDraw.cpp) ----
    // Draws the comm for the view origin (ox, oy) in map points, a view of the given size in
    // pixels and the zoom in percent: the line or the device's mark, node marks, caption.
    void Draw(gdi::Dc &dc, std::int32_t ox, std::int32_t oy, std::int32_t viewWidth,
              std::int32_t viewHeight, double zoom) const;
    // The first node closer than 3 in both x and y, only while the comm is selected; -1.
    int NodeAt(std::int32_t x, std::int32_t y) const;
    // Whether the map point lies on the line's band or the device's figures.
    bool HitTest(std::int32_t x, std::int32_t y) const;

    // ---- Comm marks inserted, deleted or moved in the library ----
    void ShiftMarkIndices(std::int32_t start, std::int32_t delta);
    void SwapMarkIndices(std::int32_t a, std::int32_t b);

    // ---- States ----
    void ResetNodeStates();
    int SaveState();
    void SetStatus(std::int64_t index);

    void EnsureParamValues();

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // The layer lets the comm go: it keeps its nodes, detached from the collection.
    void detach();
    void detachFromLevels();
    void moveToLevels(TMapCommLevels *levels) noexcept; // TMapComms::moveToLevels

    // Raises the revision of the document through the comm layer's schema
    // (TParams::changed): every change of what the comm saves passes through it.
    void changed();

    // Propagation bookkeeping: the spread that last walked the comm, and from which node.
    std::uint32_t walkedIn = 0;
    int walkedFrom = 0;

protected:
    ~TMapComm() override;

private:
    template <class T>
    void assign(T &field, const T &value)
    {
        if (field == value) return;
        field = value;
        changed();
    }
    // Script members (TMapCommScript.cpp).
    void ColorMember(Invocation &call);
    void FillMarkIndexMember(Invocation &call);
    void MarkIndexMember(Invocation &call);
    void NodeMember(Invocation &call);
    void NodesCountMember(Invocation &call);
    void ParamsMember(Invocation &call);
    void StateMember(Invocation &call);
    void HSizeMember(Invocation &call);
    void VSizeMember(Invocation &call);
    void WidthMember(Invocation &call);
    void AddNodeMember(Invocation &call);
    void DeleteNodeMember(Invocation &call);
    void InsertNodeMember(Invocation &call);
    void SetStatusMember(Invocation &call);
    void TextIDMember(Invocation &call);
    friend class TMapComms; // sets indexHint_ and slot_ where it puts the comm
    void runLinkRenumbering(const LinkRenumbering &renumbering);
    // Puts a new node at `index` (0..count).
    TMapCommNode *putNode(std::int64_t index, std::int32_t x, std::int32_t y);
    void afterNodeCountChange();
    // Links node `index` both ways with every node at its position (a device's node 0
    // takes no part).
    void linkCoincident(int index);
    bool takesPartInLinks(int index) const { return isLine() || index != 0; }

    ParentPointer<TMapCommLevels> levels_;
    ParentPointer<TMapComms> layer_;
    std::int32_t reserved1_ = 0;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t markIndex_ = -1;
    TMapCommStatus *states_;
    OwnedList<TMapCommNode> nodes_;
    std::uint32_t color_ = 0xFFFFFF;
    std::int32_t lineWidth_ = 1;
    std::int32_t fillMarkIndex_ = -1;
    std::int32_t reserved2_ = 0;
    std::uint32_t flags_ = 0;
    TMapCommCaption caption_;
    TObjectParam *values_;
    bool destroying_ = false;
    mutable int indexHint_ = 0;
    MapBox nodeBox_; // the nodes' box, kept by UpdateBounds
    GridPlace<TMapComm> gridPlace_;
    int slot_ = -1;
    bool selected_ = false;
};
