#include "docmodel/TMapComms.h"

#include "docmodel/Chunk.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "docmodel/UserParams.h"

TMapComms::TMapComms(TMapCommLevels *levels)
    : layerSchema_(new TParams), commSchema_(new TParams)
{
    levels_.attach(levels);
    linkSchemasUnder(levels ? levels->schemaAbove() : nullptr);
    layerValues_ = new TObjectParam(layerSchema_);
    EnsureLayerParams();
    EnsureDefaultParams();
}

TMapComms::~TMapComms()
{
    destroying_ = true;
    clearComms();
    commSchema_->Release();
    layerValues_->Release();
    layerSchema_->Release();
}

TMapPage *TMapComms::page() const
{
    return levels_ ? levels_.get()->page() : nullptr;
}

int TMapComms::IndexOf(const TMapComm *comm, int &hint) const
{
    return indexWithHint(comms_, comm, hint);
}

CommAddress TMapComms::GetCommAddress(const TMapComm *comm) const
{
    int hint = 0;
    return addressOf(comm, hint);
}

CommAddress TMapComms::addressOf(const TMapComm *comm, int &hint) const
{
    const TMapCommLevels *levels = levels_.get();
    return CommAddress::ofComm(levels ? levels->indexOf(this, levelHint_) : -1, IndexOf(comm, hint));
}

void TMapComms::clearComms()
{
    while (comms_.size() > 0) Delete(comms_.size() - 1);
}

int TMapComms::Add()
{
    auto *comm = new TMapComm(commSchema_, levels_.get(), this);
    comm->EnsureParamValues();
    comms_.append(comm);
    comm->indexHint_ = comm->slot_ = comms_.size() - 1;
    if (grid_.built()) comm->indexIn(&grid_);
    changed();
    return comm->indexHint_;
}

void TMapComms::Insert(std::int64_t index)
{
    if (index < 0 || index > comms_.size()) return;
    TMapCommLevels *levels = levels_.get();
    if (const int level = levels ? levels->IndexOf(this) : -1; level >= 0)
        levels->runLinkRenumbering(LinkRenumbering::forInsert(CommAddress::ofComm(level, std::int32_t(index))));
    auto *comm = new TMapComm(commSchema_, levels, this);
    comm->EnsureParamValues();
    comms_.insert(index, comm);
    comm->indexHint_ = int(index);
    if (grid_.built()) comm->indexIn(&grid_);
    renumberFrom(int(index));
    changed();
}

void TMapComms::renumberFrom(int first)
{
    for (int i = first; i < comms_.size(); ++i) comms_.at(i)->slot_ = i;
}

std::vector<TMapComm *> TMapComms::selection() const
{
    return selected_.inList([this](int slot) { return comms_.at(slot); });
}

void TMapComms::Delete(std::int64_t index)
{
    if (!comms_.at(index)) return;
    TMapCommLevels *levels = levels_.get();
    if (const int level = levels && !destroying_ ? levels->IndexOf(this) : -1; level >= 0)
        levels->runLinkRenumbering(LinkRenumbering::forDelete(CommAddress::ofComm(level, std::int32_t(index))));
    comms_.at(index)->indexIn(nullptr);
    comms_.remove(index);
    renumberFrom(int(index));
    changed();
}

void TMapComms::linkSchemasUnder(const TParams *above)
{
    layerSchema_->linkUnder(above);
    commSchema_->linkUnder(above);
}

void TMapComms::changed()
{
    commSchema_->changed();
}

void TMapComms::setVisible(bool visible)
{
    if (std::uint8_t(visible ? 1 : 0) == Visible) return;
    Visible = visible ? 1 : 0;
    changed();
}

int TMapComms::Clone(TMapComm &source, std::int32_t x, std::int32_t y)
{
    const int index = Add();
    comms_.at(index)->CopyFrom(source, x, y);
    return index;
}

int TMapComms::AddUserParam(std::string_view name, std::int32_t type)
{
    return userparams::add(*commSchema_, name, type, [this](const auto &visit) {
        for (TMapComm *comm : comms_) visit(*comm->values());
    });
}

int TMapComms::DeleteUserParam(std::string_view name)
{
    return userparams::remove(*commSchema_, name, [this](const auto &visit) {
        for (TMapComm *comm : comms_) visit(*comm->values());
    });
}

void TMapComms::EnsureDefaultParams()
{
    commSchema_->Add(TMapComm::ObjectKey, "ObjectKey", ptString, "");
    commSchema_->Add(TMapComm::ObjectName, "ObjectName", ptString, "");
    commSchema_->Add(TMapComm::Caption, "Caption", ptString, "");
}

void TMapComms::EnsureLayerParams()
{
    layerSchema_->Add(LevelKey, "LevelKey", ptString, "");
    layerSchema_->Add(LevelName, "LevelName", ptString, "");
    layerValues_->EnsureValues();
}

void TMapComms::forEachNode(const std::function<void(TMapCommNode &)> &visit) const
{
    for (const TMapComm *comm : comms_)
        for (int i = 0; i < comm->get_NodesCount(); ++i) visit(*comm->get_Node(i));
}

void TMapComms::applyLinkPass(const LinkPass &pass)
{
    forEachNode([&pass](TMapCommNode &node) { node.applyLinkPass(pass); });
}

void TMapComms::DeleteLinksToLevel(std::int32_t level)
{
    applyLinkPass(LinkPass::removeTo(CommAddress::ofLevel(level)));
}

void TMapComms::DeleteLinksToComm(std::int32_t level, std::int32_t comm)
{
    applyLinkPass(LinkPass::removeTo(CommAddress::ofComm(level, comm)));
}

void TMapComms::DeleteLinksToNode(std::int32_t level, std::int32_t comm, std::int32_t node)
{
    applyLinkPass(LinkPass::removeTo(CommAddress::ofNode(level, comm, node)));
}

void TMapComms::ShiftLinkLevels(std::int32_t start, std::int32_t delta)
{
    applyLinkPass(LinkPass::shiftFrom(CommAddress::ofLevel(start), delta));
}

void TMapComms::ShiftLinkComms(std::int32_t level, std::int32_t start, std::int32_t delta)
{
    applyLinkPass(LinkPass::shiftFrom(CommAddress::ofComm(level, start), delta));
}

void TMapComms::ShiftLinkNodes(std::int32_t level, std::int32_t comm, std::int32_t start,
                               std::int32_t delta)
{
    applyLinkPass(LinkPass::shiftFrom(CommAddress::ofNode(level, comm, start), delta));
}

void TMapComms::ResetNodeStates()
{
    for (TMapComm *comm : comms_) comm->ResetNodeStates();
}

std::int64_t TMapComms::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Comms);
    w.writeUInt32((Visible ? 1u : 0u) | (Hidden ? 2u : 0u));
    w.writeChild(*layerSchema_);
    w.writeChild(*layerValues_);
    w.writeChild(*commSchema_);
    for (const TMapComm *comm : comms_) w.writeChild(*comm);
    return w.finish();
}

std::int64_t TMapComms::ReadChunk(ByteStream &stream, std::int64_t position)
{
    clearComms();
    grid_.clear(); // filled again when first searched
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::Comms) {
        std::uint32_t flags = 0;
        if (r.readUInt32(flags)) {
            Visible = flags & 1 ? 1 : 0;
            Hidden = flags & 2 ? 1 : 0;
        }
        r.readChild(*layerSchema_);
        r.readChild(*layerValues_);
        EnsureLayerParams();
        r.readChild(*commSchema_);
        EnsureDefaultParams();
        while (r.more()) {
            const int index = Add();
            if (!r.readChild(*comms_.at(index))) Delete(index);
        }
    }
    return r.finish();
}

void TMapComms::moveToLevels(TMapCommLevels *levels) noexcept
{
    levels_.attach(levels);
    for (TMapComm *comm : comms_) comm->moveToLevels(levels);
}

void TMapComms::detach()
{
    for (TMapComm *comm : comms_) comm->detachFromLevels();
    levels_.detach();
    linkSchemasUnder(nullptr);
}
