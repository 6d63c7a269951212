#include "docmodel/TMapCommNode.h"

#include "docmodel/Chunk.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"

#include <algorithm>

TMapCommNode::TMapCommNode(std::int32_t x, std::int32_t y, TMapCommLevels *levels, TMapComm *comm)
    : x_(x), y_(y)
{
    levels_.attach(levels);
    comm_.attach(comm);
    if (levels) levels->nodeIndex().add(this, x_, y_);
}

TMapCommNode::~TMapCommNode()
{
    detachFromLevels();
}

TMapPage *TMapCommNode::page() const
{
    return levels_ ? levels_.get()->page() : nullptr;
}

int TMapCommNode::index() const
{
    return comm_ ? comm_.get()->indexOfNode(this, indexHint_) : -1;
}

void TMapCommNode::place(std::int32_t x, std::int32_t y)
{
    if (x == x_ && y == y_) return;
    if (TMapCommLevels *levels = levels_.get()) {
        levels->nodeIndex().remove(this, x_, y_);
        levels->nodeIndex().add(this, x, y);
    }
    x_ = x;
    y_ = y;
    changed();
}

void TMapCommNode::changed()
{
    if (TMapComm *comm = comm_.get()) comm->changed();
}

void TMapCommNode::set_X(std::int32_t x)
{
    place(x, y_);
    RecheckBinding();
}

void TMapCommNode::set_Y(std::int32_t y)
{
    place(x_, y);
    RecheckBinding();
}

void TMapCommNode::RecheckBinding()
{
    if (!(bindingAt() == binding_)) setBinding(MapBinding{});
}

const TMapCommLink *TMapCommNode::GetLink(std::int64_t index) const
{
    return index >= 0 && index < std::int64_t(links_.size()) ? &links_[size_t(index)] : nullptr;
}

void TMapCommNode::AddLink(std::int32_t level, std::int32_t comm, std::int32_t node, std::int32_t type)
{
    links_.push_back({level, comm, node, type});
    changed();
    if (TMapCommLevels *levels = levels_.get()) levels->linkIndex().added(this, links_.back());
}

void TMapCommNode::DeleteLink(std::int64_t index)
{
    if (!GetLink(index)) return;
    if (TMapCommLevels *levels = levels_.get()) levels->linkIndex().removed(this, links_[size_t(index)]);
    links_.erase(links_.begin() + index);
    changed();
}

void TMapCommNode::ClearLinks()
{
    if (TMapCommLevels *levels = levels_.get())
        for (const TMapCommLink &link : links_) levels->linkIndex().removed(this, link);
    if (links_.empty()) return;
    links_.clear();
    changed();
}

void TMapCommNode::eraseLinks(const LinkPass &pass)
{
    // A pass renumbers or removes links only after a change that raised the revision
    // itself; a node with links still says it changed, so that none is missed.
    if (links_.empty()) return;
    std::erase_if(links_, [&pass](TMapCommLink &link) { return !pass.apply(link); });
    changed();
}

void TMapCommNode::invalidateLinkIndex() const
{
    if (TMapCommLevels *levels = levels_.get()) levels->linkIndex().invalidate();
}

void TMapCommNode::applyLinkPass(const LinkPass &pass)
{
    invalidateLinkIndex();
    eraseLinks(pass);
}

void TMapCommNode::DeleteLinksToLevel(std::int32_t level)
{
    applyLinkPass(LinkPass::removeTo(CommAddress::ofLevel(level)));
}

void TMapCommNode::DeleteLinksToComm(std::int32_t level, std::int32_t comm)
{
    applyLinkPass(LinkPass::removeTo(CommAddress::ofComm(level, comm)));
}

void TMapCommNode::DeleteLinksToNode(std::int32_t level, std::int32_t comm, std::int32_t node)
{
    applyLinkPass(LinkPass::removeTo(CommAddress::ofNode(level, comm, node)));
}

void TMapCommNode::ShiftLinkLevels(std::int32_t start, std::int32_t delta)
{
    applyLinkPass(LinkPass::shiftFrom(CommAddress::ofLevel(start), delta));
}

void TMapCommNode::ShiftLinkComms(std::int32_t level, std::int32_t start, std::int32_t delta)
{
    applyLinkPass(LinkPass::shiftFrom(CommAddress::ofComm(level, start), delta));
}

void TMapCommNode::ShiftLinkNodes(std::int32_t level, std::int32_t comm, std::int32_t start,
                                  std::int32_t delta)
{
    applyLinkPass(LinkPass::shiftFrom(CommAddress::ofNode(level, comm, start), delta));
}

std::int64_t TMapCommNode::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::CommNode);
    w.writeInt32(x_);
    w.writeInt32(y_);
    w.writeUInt32(flags_);
    w.writeInt32(binding_.layer);
    w.writeInt32(binding_.object);
    w.writeInt32(reserved_);
    w.writeUInt32(activeColor_);
    w.writeUInt32(passiveColor_);
    w.writeInt32(std::int32_t(links_.size()));
    for (const TMapCommLink &link : links_) {
        w.writeInt32(link.level);
        w.writeInt32(link.comm);
        w.writeInt32(link.node);
        w.writeInt32(link.type);
    }
    return w.finish();
}

std::int64_t TMapCommNode::ReadChunk(ByteStream &stream, std::int64_t position)
{
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::CommNode) {
        std::int32_t x = x_, y = y_, count = 0;
        r.readInt32(x);
        r.readInt32(y);
        place(x, y);
        r.readUInt32(flags_);
        r.readInt32(binding_.layer);
        r.readInt32(binding_.object);
        r.readInt32(reserved_);
        r.readUInt32(activeColor_);
        r.readUInt32(passiveColor_);
        invalidateLinkIndex();
        links_.clear();
        if (r.readCount(count, 16)) {
            links_.resize(size_t(count));
            for (TMapCommLink &link : links_) {
                r.readInt32(link.level);
                r.readInt32(link.comm);
                r.readInt32(link.node);
                r.readInt32(link.type);
            }
        }
    }
    return r.finish();
}

void TMapCommNode::detachFromLevels()
{
    if (TMapCommLevels *levels = levels_.get()) {
        levels->nodeIndex().remove(this, x_, y_);
        for (const TMapCommLink &link : links_) levels->linkIndex().removed(this, link);
    }
    levels_.detach();
}

void TMapCommNode::detach()
{
    detachFromLevels();
    comm_.detach();
}
