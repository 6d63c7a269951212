#include "docmodel/TMapComm.h"

#include "docmodel/Chunk.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TObjectParam.h"
#include "platform/text/Numeric.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace {

// Map coordinates move as 32-bit words do: past the end they wrap round.
std::int32_t shifted(std::int32_t v, std::int64_t delta)
{
    return num::low32(v + delta);
}

} // namespace

TMapComm::TMapComm(TParams *schema, TMapCommLevels *levels, TMapComms *layer)
    : states_(new TMapCommStatus(this)), values_(new TObjectParam(schema))
{
    levels_.attach(levels);
    layer_.attach(layer);
}

TMapComm::~TMapComm()
{
    setSelected(false);
    destroying_ = true;
    Clear();
    values_->Release();
    states_->detach();
    states_->Release();
}

TMapPage *TMapComm::page() const
{
    return levels_ ? levels_.get()->page() : nullptr;
}

TMapMarks *TMapComm::commMarks() const
{
    return levels_ ? levels_.get()->get_CommMarks() : nullptr;
}

int TMapComm::indexOfNode(const TMapCommNode *node, int &hint) const
{
    return indexWithHint(nodes_, node, hint);
}

void TMapComm::GetNodeCoord(std::int64_t index, std::int32_t &x, std::int32_t &y) const
{
    if (const TMapCommNode *node = nodes_.at(index)) {
        x = node->x();
        y = node->y();
    }
}

CommAddress TMapComm::address() const
{
    const TMapComms *layer = layer_.get();
    if (!layer || !levels_) return CommAddress::ofComm(-1, -1);
    return layer->addressOf(this, indexHint_);
}

CommAddress TMapComm::GetNodeAddress(const TMapCommNode *node) const
{
    CommAddress a = address();
    return CommAddress::ofNode(a.level, a.comm, node && node->comm() == this ? node->index() : -1);
}

std::string TMapComm::get_TextID() const
{
    const CommAddress a = address();
    return std::to_string(a.level) + "/" + std::to_string(a.comm);
}

void TMapComm::changed()
{
    values_->changed();
}

TMapCommNode *TMapComm::putNode(std::int64_t index, std::int32_t x, std::int32_t y)
{
    auto *node = new TMapCommNode(x, y, levels_.get(), this);
    nodes_.insert(index, node);
    node->indexHint_ = int(index);
    changed();
    return node;
}

void TMapComm::afterNodeCountChange()
{
    UpdateBounds();
    states_->DeleteAll();
}

void TMapComm::runLinkRenumbering(const LinkRenumbering &renumbering)
{
    if (TMapCommLevels *levels = levels_.get(); levels && !destroying_)
        levels->runLinkRenumbering(renumbering);
}

int TMapComm::AddNode(std::int32_t x, std::int32_t y)
{
    const int index = nodes_.size();
    putNode(index, x, y);
    UpdateBounds();
    SetNodeCoord(index, x, y);
    states_->DeleteAll();
    return index;
}

int TMapComm::InsertNode(std::int64_t index, std::int32_t x, std::int32_t y)
{
    if (index < 0 || index > nodes_.size()) return -1;
    const CommAddress a = address();
    if (a.comm >= 0) runLinkRenumbering(LinkRenumbering::forInsert(CommAddress::ofNode(a.level, a.comm, std::int32_t(index))));
    putNode(index, x, y);
    UpdateBounds();
    SetNodeCoord(index, x, y);
    states_->DeleteAll();
    return int(index);
}

void TMapComm::DeleteNode(std::int64_t index)
{
    if (!nodes_.at(index)) return;
    const CommAddress a = address();
    if (a.comm >= 0) runLinkRenumbering(LinkRenumbering::forDelete(CommAddress::ofNode(a.level, a.comm, std::int32_t(index))));
    nodes_.remove(index);
    changed();
    if (!destroying_) afterNodeCountChange(); // a comm going away has nothing to keep
}

void TMapComm::Clear()
{
    while (nodes_.size() > 0) DeleteNode(nodes_.size() - 1);
    assign(markIndex_, -1);
}

void TMapComm::SetNodeCoord(std::int64_t index, std::int32_t x, std::int32_t y)
{
    TMapCommNode *node = nodes_.at(index);
    if (!node) return;
    const CommAddress a = address();
    if (a.comm >= 0 && levels_) levels_.get()->removeLinksTo(a.level, a.comm, std::int32_t(index));
    node->ClearLinks();
    node->set_X(x);
    node->set_Y(y);
    UpdateBounds();
    if (isLine()) {
        const auto samePlace = [&](std::int64_t other) {
            const TMapCommNode *n = nodes_.at(other);
            return n && n->x() == x && n->y() == y;
        };
        if (samePlace(index - 1) || samePlace(index + 1)) {
            DeleteNode(index);
            return;
        }
    }
    linkCoincident(int(index));
}

void TMapComm::linkCoincident(int index)
{
    TMapCommLevels *levels = levels_.get();
    TMapCommNode *node = nodes_.at(index);
    const CommAddress self = address();
    if (!levels || !node || self.comm < 0 || !takesPartInLinks(index)) return;
    struct Partner {
        CommAddress at;
        TMapCommNode *node;
    };
    std::vector<Partner> partners;
    for (TMapCommNode *other : levels->nodeIndex().at(node->x(), node->y())) {
        if (other == node || !other->comm()) continue;
        const CommAddress at = other->comm()->GetNodeAddress(other);
        if (at.level < 0 || at.comm < 0 || at.node < 0) continue;
        if (!other->comm()->takesPartInLinks(at.node)) continue;
        partners.push_back({at, other});
    }
    // The links are made in the order of a walk over every layer, comm and node.
    std::sort(partners.begin(), partners.end(), [](const Partner &p, const Partner &q) {
        return std::tie(p.at.level, p.at.comm, p.at.node) < std::tie(q.at.level, q.at.comm, q.at.node);
    });
    for (const Partner &p : partners) {
        node->AddLink(p.at.level, p.at.comm, p.at.node, ltNop);
        p.node->AddLink(self.level, self.comm, index, ltNop);
    }
}

void TMapComm::Move(std::int32_t dx, std::int32_t dy, bool drag)
{
    TMapComm *self = this;
    MoveTogether({&self, 1}, dx, dy, drag);
}

void TMapComm::MoveTogether(std::span<TMapComm *const> comms, std::int32_t dx, std::int32_t dy,
                            bool drag)
{
    std::vector<CommMove> moves;
    moves.reserve(comms.size());
    for (TMapComm *comm : comms) moves.push_back({comm, dx, dy});
    MoveEach(moves, drag);
}

void TMapComm::MoveEach(std::span<const CommMove> moves, bool drag)
{
    // Where every node goes: the comms' own nodes by their steps, then (with drag) the line
    // nodes linked to them within their comm layer to the same place. Each node moves once.
    struct Target {
        TMapCommNode *node;
        std::int32_t x, y;
    };
    std::vector<Target> targets;
    std::unordered_set<const TMapCommNode *> planned;
    const auto plan = [&](TMapCommNode *node, std::int32_t x, std::int32_t y) {
        if (planned.insert(node).second) targets.push_back({node, x, y});
    };
    for (const CommMove &move : moves)
        for (TMapCommNode *node : move.comm->nodes_)
            plan(node, shifted(node->x(), move.dx), shifted(node->y(), move.dy));
    if (drag) {
        const size_t own = targets.size();
        for (size_t i = 0; i < own; ++i) {
            const Target t = targets[i];
            TMapComm *comm = t.node->comm();
            TMapCommLevels *levels = comm->levels();
            if (!levels) continue;
            const std::int32_t level = comm->address().level;
            for (const TMapCommLink &link : std::vector<TMapCommLink>(t.node->links().begin(), t.node->links().end())) {
                if (link.level != level) continue;
                TMapCommNode *linked = levels->resolve(link);
                if (linked && linked->comm()->isLine()) plan(linked, t.x, t.y);
            }
        }
    }

    // Every link to a moving node goes.
    for (const Target &t : targets) {
        const CommAddress at = t.node->comm()->GetNodeAddress(t.node);
        if (TMapCommLevels *levels = t.node->levels(); levels && at.comm >= 0 && at.node >= 0)
            levels->removeLinksTo(at.level, at.comm, at.node);
    }

    // Everything moves, with no merging of line nodes; then each moved node is linked with
    // the nodes at its new place, as placing it alone would.
    for (const Target &t : targets) {
        t.node->ClearLinks();
        t.node->set_X(t.x);
        t.node->set_Y(t.y);
    }
    std::unordered_set<TMapComm *> moved;
    for (const Target &t : targets) {
        TMapComm *comm = t.node->comm();
        const int index = t.node->index();
        const CommAddress self = comm->address();
        // Links made to it by a node placed earlier in this move that stands at the same point.
        if (TMapCommLevels *levels = comm->levels(); levels && self.comm >= 0)
            levels->removeLinksTo(self.level, self.comm, index);
        t.node->ClearLinks();
        comm->linkCoincident(index);
        moved.insert(comm);
    }
    for (TMapComm *comm : moved) comm->UpdateBounds();
}

void TMapComm::CopyFrom(TMapComm &source, std::int32_t x, std::int32_t y)
{
    for (const TMapCommNode *node : source.nodes_)
        AddNode(shifted(node->x(), std::int64_t(x) - source.x_), shifted(node->y(), std::int64_t(y) - source.y_));
    set_Color(source.color_);
    assign(lineWidth_, source.lineWidth_);
    // The copy may have fewer nodes than the source when some of them were merged.
    const auto copyLook = [&] {
        set_MarkIndex(source.markIndex_);
        for (int i = 0; i < nodes_.size() && i < source.nodes_.size(); ++i) {
            TMapCommNode *to = nodes_.at(i);
            to->setFlags(std::uint8_t((to->Flags() & ~nfRole) | (source.nodes_.at(i)->Flags() & nfRole)));
        }
    };
    if (source.states_->get_Count() == 0) {
        copyLook();
        return;
    }
    const int current = source.states_->get_CurrentState();
    for (int i = 0; i < source.states_->get_Count(); ++i) {
        source.SetStatus(i);
        copyLook();
        SaveState();
    }
    SetStatus(current);
    source.SetStatus(current);
}

void TMapComm::indexIn(SpatialGrid<TMapComm> *grid)
{
    gridPlace_.join(grid, this, gridBox());
}

MapBox TMapComm::gridBox() const
{
    const MapBox own = bounds();
    return {std::min(own.left, nodeBox_.left), std::min(own.top, nodeBox_.top),
            std::max(own.right, nodeBox_.right), std::max(own.bottom, nodeBox_.bottom)};
}

// Every change of the bounds or of a node's place comes through here; the grid follows it on
// the way out.
void TMapComm::UpdateBounds()
{
    struct Reindex {
        TMapComm &comm;
        ~Reindex() { comm.gridPlace_.follow(&comm, comm.gridBox()); }
    } const reindexed{*this};
    x_ = y_ = width_ = height_ = 0;
    nodeBox_ = {};
    if (nodes_.empty()) return;
    std::int64_t minX = nodes_.at(0)->x(), minY = nodes_.at(0)->y(), maxX = minX, maxY = minY;
    for (const TMapCommNode *node : nodes_) {
        minX = std::min<std::int64_t>(minX, node->x());
        minY = std::min<std::int64_t>(minY, node->y());
        maxX = std::max<std::int64_t>(maxX, node->x());
        maxY = std::max<std::int64_t>(maxY, node->y());
    }
    nodeBox_ = {minX, minY, maxX, maxY};
    if (!isLine()) {
        const TMapMarks *marks = commMarks();
        const TMapMark *mark = marks ? marks->get_Items(markIndex_) : nullptr;
        if (!mark) return;
        mark->GetSize(width_, height_);
        x_ = nodes_.at(0)->x();
        y_ = nodes_.at(0)->y();
        return;
    }
    x_ = std::int32_t(minX);
    y_ = std::int32_t(minY);
    width_ = std::int32_t(std::min<std::int64_t>(maxX - minX, INT32_MAX));
    height_ = std::int32_t(std::min<std::int64_t>(maxY - minY, INT32_MAX));
}

void TMapComm::set_MarkIndex(std::int32_t index)
{
    const TMapMarks *marks = commMarks();
    if (!marks || index < 0 || index >= marks->get_Count()) {
        assign(markIndex_, -1);
        states_->DeleteAll();
    } else {
        assign(markIndex_, index);
    }
    UpdateBounds();
}

void TMapComm::set_FillMarkIndex(std::int32_t index)
{
    const TMapMarks *marks = commMarks();
    assign(fillMarkIndex_, marks && index >= 0 && index < marks->get_Count() ? index : -1);
}

void TMapComm::ShiftMarkIndices(std::int32_t start, std::int32_t delta)
{
    if (markIndex_ >= start) assign(markIndex_, markIndex_ + delta);
    if (fillMarkIndex_ >= start) assign(fillMarkIndex_, fillMarkIndex_ + delta);
    states_->ShiftMarkIndices(start, delta);
}

void TMapComm::SwapMarkIndices(std::int32_t a, std::int32_t b)
{
    const TMapMarks *marks = commMarks();
    const int count = marks ? marks->get_Count() : 0;
    if (a < 0 || a >= count || b < 0 || b >= count) return;
    const auto swap = [this, a, b](std::int32_t &v) { assign(v, v == a ? b : v == b ? a : v); };
    swap(markIndex_);
    swap(fillMarkIndex_);
    states_->SwapMarkIndices(a, b);
}

int TMapComm::SaveState()
{
    return states_->SaveState(false);
}

void TMapComm::SetStatus(std::int64_t index)
{
    states_->ApplyState(index);
}

void TMapComm::EnsureParamValues()
{
    values_->EnsureValues();
}

std::int64_t TMapComm::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Comm);
    w.writeInt32(reserved1_);
    w.writeUInt32(color_);
    w.writeInt32(lineWidth_);
    w.writeUInt32(caption_.color);
    w.writeUInt32(std::uint32_t(caption_.segment) | std::uint32_t(caption_.placement) << 16 |
                  std::uint32_t(caption_.size) << 24);
    w.writeInt32(markIndex_);
    w.writeInt32(fillMarkIndex_);
    w.writeInt32(reserved2_);
    w.writeUInt32(flags_);
    w.writeInt32(nodes_.size());
    for (const TMapCommNode *node : nodes_) w.writeChild(*node);
    w.writeChild(*states_);
    w.writeChild(*values_);
    return w.finish();
}

std::int64_t TMapComm::ReadChunk(ByteStream &stream, std::int64_t position)
{
    ChunkReader r(stream, position);
    const std::uint32_t tag = r.tag();
    if (tag == chunktag::Comm || tag == chunktag::CommV1 || tag == chunktag::CommV2) {
        const int version = chunktag::versionOf(tag);
        std::int32_t mark = -1, count = 0;
        std::uint32_t caption = 0;
        r.readInt32(reserved1_);
        r.readUInt32(color_);
        r.readInt32(lineWidth_);
        r.readUInt32(caption_.color);
        if (r.readUInt32(caption)) {
            caption_.segment = std::uint16_t(caption);
            caption_.placement = std::uint8_t(caption >> 16);
            caption_.size = std::uint8_t(caption >> 24);
        }
        r.readInt32(mark);
        if (version >= 2) r.readInt32(fillMarkIndex_);
        if (version >= 3) {
            r.readInt32(reserved2_);
            r.readUInt32(flags_);
        }
        // A node chunk is at least its frame and fixed fields.
        if (!r.readCount(count, docfile::FrameSize + 36)) count = 0;
        Clear();
        int i = 0;
        for (; i < count && r.more(); ++i)
            if (!r.readChild(*putNode(nodes_.size(), 0, 0))) nodes_.remove(nodes_.size() - 1);
        r.countUnread(chunktag::kindOf(chunktag::CommNode), count - i);
        states_->DeleteAll();
        markIndex_ = mark;
        UpdateBounds();
        r.readChild(*states_);
        r.readChild(*values_);
        EnsureParamValues();
    }
    return r.finish();
}

void TMapComm::moveToLevels(TMapCommLevels *levels) noexcept
{
    levels_.attach(levels);
    for (TMapCommNode *node : nodes_) node->moveToLevels(levels);
}

void TMapComm::detachFromLevels()
{
    for (TMapCommNode *node : nodes_) node->detachFromLevels();
    levels_.detach();
}

void TMapComm::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    if (TMapComms *layer = layer_.get()) layer->selectedComms().mark(this, selected);
}

void TMapComm::detach()
{
    detachFromLevels();
    if (TMapComms *layer = layer_.get()) layer->selectedComms().mark(this, false);
    layer_.detach();
}
