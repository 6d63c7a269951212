// A comm layer (a "level" in the user interface): an ordered list of comm objects with the
// schema of their values, the layer's own schema and values (its name is "LevelName"), and
// the Visible and Hidden bytes.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/CommLinks.h"
#include "docmodel/SelectedSet.h"
#include "docmodel/SpatialGrid.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

class TMapComm;
class TMapCommLevels;
class TMapCommNode;
class TMapPage;
class TObjectParam;
class TParams;

class TMapComms : public ScriptClass<TMapComms> {
public:
    static std::span<const Member<TMapComms>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    enum : std::int32_t { LevelKey = 0, LevelName = 1 };

    // The collection is not counted.
    explicit TMapComms(TMapCommLevels *levels);

    TMapCommLevels *levels() const { return levels_.get(); }
    TMapPage *page() const;
    TParams *layerSchema() const { return layerSchema_; }
    TObjectParam *layerValues() const { return layerValues_; }
    TParams *commSchema() const { return commSchema_; }

    // Read here; Visible is changed through setVisible, which tells the document.
    std::uint8_t Visible = 1;
    std::uint8_t Hidden = 0;
    void setVisible(bool visible);

    int get_Count() const { return comms_.size(); }
    TMapComm *get_CommObject(std::int64_t index) const { return comms_.at(index); }
    const OwnedList<TMapComm> &comms() const { return comms_; }
    int IndexOf(const TMapComm *comm, int &hint) const;
    // (this layer's index in its collection, the comm's index or -1).
    CommAddress GetCommAddress(const TMapComm *comm) const;
    // The same, starting from where the comm was found last.
    CommAddress addressOf(const TMapComm *comm, int &hint) const;

    // The first comm (list order) with a node at the point (TMapComm::NodeAt), or that
    // the point hits; none while the layer is not visible (the hidden flag is not asked).
    TMapComm *CommWithNodeAt(std::int32_t x, std::int32_t y) const;
    TMapComm *CommAt(std::int32_t x, std::int32_t y) const;
    // The comms whose bounds or nodes meet the box (TMapComm::gridBox), in list order.
    std::vector<TMapComm *> CommsMeeting(const MapBox &box) const;
    // The comms without nodes, in list order, found where the grid keeps them.
    std::vector<TMapComm *> CommsWithoutNodes() const;

    // The selected comms of the layer (TMapComm::setSelected), and those in list order.
    SelectedSet<TMapComm> &selectedComms() { return selected_; }
    std::vector<TMapComm *> selection() const;

    int Add();
    // 0..count; another index is refused.
    void Insert(std::int64_t index);
    void Delete(std::int64_t index);
    // Adds a comm and makes it a copy of `source` with its bounds' corner at (x, y).
    int Clone(TMapComm &source, std::int32_t x, std::int32_t y);

    // 1 added with the first free user ID, 0 refused.
    int AddUserParam(std::string_view name, std::int32_t type);
    // 1 deleted with every comm's value, 0 refused.
    int DeleteUserParam(std::string_view name);
    void EnsureDefaultParams();
    void EnsureLayerParams();

    void DeleteLinksToLevel(std::int32_t level);
    void DeleteLinksToComm(std::int32_t level, std::int32_t comm);
    void DeleteLinksToNode(std::int32_t level, std::int32_t comm, std::int32_t node);
    void ShiftLinkLevels(std::int32_t start, std::int32_t delta);
    void ShiftLinkComms(std::int32_t level, std::int32_t start, std::int32_t delta);
    void ShiftLinkNodes(std::int32_t level, std::int32_t comm, std::int32_t start, std::int32_t delta);
    void applyLinkPass(const LinkPass &pass);
    void forEachNode(const std::function<void(TMapCommNode &)> &visit) const;

    void ResetNodeStates();

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // The collection lets the layer go; its comms leave the collection with it.
    void detach();
    // The layer, its comms and their nodes now belong to `levels`, whose indexes already
    // hold the nodes (TMapCommLevels::exchange).
    void moveToLevels(TMapCommLevels *levels) noexcept;

    // Links both schemas under the collection's (TMapCommLevels::schemaAbove).
    void linkSchemasUnder(const TParams *above);
    // Raises the revision of the document through the schemas: every change of what the
    // layer saves passes through it.
    void changed();

protected:
    ~TMapComms() override;

private:
    // Gives the comms from `first` on their index in the layer.
    void renumberFrom(int first);
    // Script members (TMapCommScript.cpp).
    void CommObjectMember(Invocation &call);
    void CountMember(Invocation &call);
    void ParamsMember(Invocation &call);
    void VisibleMember(Invocation &call);
    void AddMember(Invocation &call);
    void CloneMember(Invocation &call);
    void DeleteMember(Invocation &call);
    void InsertMember(Invocation &call);
    friend class TMapCommLevels; // sets levelHint_ where it puts the layer
    void clearComms();

    ParentPointer<TMapCommLevels> levels_;
    TParams *layerSchema_;
    TObjectParam *layerValues_;
    TParams *commSchema_;
    SelectedSet<TMapComm> selected_;
    OwnedList<TMapComm> comms_;
    mutable SpatialGrid<TMapComm> grid_;
    bool destroying_ = false;
    mutable int levelHint_ = 0;
};
