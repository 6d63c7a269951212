// A node of a comm: a point of a line or a terminal of a device. It carries the state bits
// that propagation sets, its binding to the map object under it, the two colours it passes
// to that object, and the directed links to nodes of other comms.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/CommLinks.h"
#include "docmodel/MapBinding.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <span>
#include <vector>

class TMapComm;
class TMapCommLevels;
class TMapObject;
class TMapPage;
struct CommSpread;

// Node state bits.
enum CommNodeFlag : std::uint8_t {
    nfActive = 0x01,     // reached by propagation
    nfAlongComm = 0x02,  // reached along its comm
    nfOverLink = 0x04,   // reached over a link
    nfSource = 0x08,     // feeds the network
    nfBound = 0x10,      // bound to the map object under it
    nfConducting = 0x20, // passes the state along its comm
    nfBlocked = 0x40,    // read by the node editor only
    nfReached = nfActive | nfAlongComm | nfOverLink,
    nfRole = nfSource | nfBound | nfConducting, // the bits a state record keeps
};

class TMapCommNode : public ScriptClass<TMapCommNode> {
public:
    static std::span<const Member<TMapCommNode>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    static constexpr std::uint8_t InitialFlags = nfConducting | nfBlocked;

    // Neither back pointer is counted; with `levels` the node is found by its position.
    TMapCommNode(std::int32_t x, std::int32_t y, TMapCommLevels *levels, TMapComm *comm);

    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }
    // Each stores, then keeps the binding only when the object under the new point is
    // still the bound one.
    void set_X(std::int32_t x);
    void set_Y(std::int32_t y);

    // The state bits (the low byte of the stored word; the upper bytes are kept as read).
    std::uint8_t Flags() const { return std::uint8_t(flags_); }
    void setFlags(std::uint8_t flags) { assign(flags_, (flags_ & ~0xFFu) | flags); }
    bool has(std::uint8_t bits) const { return (flags_ & bits) != 0; }
    std::uint32_t flagsWord() const { return flags_; }

    const MapBinding &Binding() const { return binding_; }
    void setBinding(const MapBinding &binding) { assign(binding_, binding); }
    // The bound map object; none without a page, unbound, or when the binding names no
    // object of the page.
    TMapObject *get_MapObject() const;
    // With the bound bit set, binds to the top-most object under the node in the page's
    // map layers, searched from the last layer down; otherwise, or with no hit, unbinds.
    void FindBinding();
    // FindBinding, keeping the result only when it is the binding held before.
    void RecheckBinding();
    void applyBindingPass(const ObjectRenumbering &pass)
    {
        MapBinding binding = binding_;
        pass.apply(binding);
        setBinding(binding);
    }

    std::uint32_t activeColor() const { return activeColor_; }
    void setActiveColor(std::uint32_t color) { assign(activeColor_, color); }
    std::uint32_t passiveColor() const { return passiveColor_; }
    void setPassiveColor(std::uint32_t color) { assign(passiveColor_, color); }

    // ---- Links ----
    int get_LinksCount() const { return int(links_.size()); }
    // None out of range.
    const TMapCommLink *GetLink(std::int64_t index) const;
    std::span<const TMapCommLink> links() const { return links_; }
    void AddLink(std::int32_t level, std::int32_t comm, std::int32_t node, std::int32_t type);
    void DeleteLink(std::int64_t index);
    void ClearLinks();
    void DeleteLinksToLevel(std::int32_t level);
    void DeleteLinksToComm(std::int32_t level, std::int32_t comm);
    void DeleteLinksToNode(std::int32_t level, std::int32_t comm, std::int32_t node);
    void ShiftLinkLevels(std::int32_t start, std::int32_t delta);
    void ShiftLinkComms(std::int32_t level, std::int32_t start, std::int32_t delta);
    void ShiftLinkNodes(std::int32_t level, std::int32_t comm, std::int32_t start, std::int32_t delta);
    void applyLinkPass(const LinkPass &pass);

    // ---- Propagation ----
    // Passes `from`'s colours to the node (none: keeps its own) and recolours its bound
    // object by its state; a source is left alone.
    void ApplyColours(const TMapCommNode *from);
    // Spreads the state from the node when it is a source.
    void PropagateState();
    // One step of the spread of `spread` from this queued node.
    void PropagateFrom(CommSpread &spread);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    TMapCommLevels *levels() const { return levels_.get(); }
    TMapComm *comm() const { return comm_.get(); }
    TMapPage *page() const;
    // The node's index in its comm, -1 when it has none.
    int index() const;

    // Leaves the collection (no levels, no page), staying in its comm.
    void detachFromLevels();
    void moveToLevels(TMapCommLevels *levels) noexcept { levels_.attach(levels); } // TMapComms::moveToLevels
    // The comm lets the node go.
    void detach();

    // Raises the revision of the document through the comm (TMapComm::changed): every
    // change of what the node saves passes through it.
    void changed();

    // Propagation bookkeeping: the spread that queued the node last.
    std::uint32_t queuedIn = 0;

protected:
    ~TMapCommNode() override;

private:
    template <class T>
    void assign(T &field, const T &value)
    {
        if (field == value) return;
        field = value;
        changed();
    }
    // Script members (TMapCommScript.cpp).
    void ActiveColorMember(Invocation &call);
    void LinksCountMember(Invocation &call);
    void MapObjectMember(Invocation &call);
    void PassiveColorMember(Invocation &call);
    void XMember(Invocation &call);
    void YMember(Invocation &call);
    void GetLinkMember(Invocation &call);
    friend class TMapComm;
    friend class TMapCommLevels;
    // Removes the links the pass removes without telling the collection's link index.
    void eraseLinks(const LinkPass &pass);
    void invalidateLinkIndex() const;
    // Moves the node without looking at its binding; the collection's index follows.
    void place(std::int32_t x, std::int32_t y);
    MapBinding bindingAt() const;

    std::int32_t x_;
    std::int32_t y_;
    std::uint32_t flags_ = InitialFlags;
    MapBinding binding_;
    std::int32_t reserved_ = 0;
    std::uint32_t activeColor_ = 0xFFFFFF;
    std::uint32_t passiveColor_ = 0;
    std::vector<TMapCommLink> links_;
    ParentPointer<TMapCommLevels> levels_;
    ParentPointer<TMapComm> comm_;
    mutable int indexHint_ = 0;
};
