#include "docmodel/TMapCommLevels.h"

#include "docmodel/Chunk.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapLayersEdit.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TParams.h"

TMapCommLevels::TMapCommLevels(TMapMarks *commMarks, TMapPage *page) : commMarks_(commMarks)
{
    page_.attach(page);
}

TMapCommLevels::~TMapCommLevels()
{
    while (layers_.size() > 0) Delete(layers_.size() - 1);
}

TParams *TMapCommLevels::schemaAbove() const
{
    if (const TMapPage *page = page_.get()) return page->schema();
    return commMarks_ ? commMarks_->schema() : nullptr;
}

void TMapCommLevels::changed()
{
    if (TParams *above = schemaAbove()) above->changed();
}

void TMapCommLevels::NotifyLayersEditor()
{
    if (layersEditor_) layersEditor_->set_MapPage(layersEditor_->get_MapPage());
}

int TMapCommLevels::indexOf(const TMapComms *layer, int &hint) const
{
    return indexWithHint(layers_, layer, hint);
}

int TMapCommLevels::Add()
{
    auto *layer = new TMapComms(this);
    layers_.append(layer);
    layer->levelHint_ = layers_.size() - 1;
    changed();
    NotifyLayersEditor();
    return layer->levelHint_;
}

void TMapCommLevels::Insert(std::int64_t index)
{
    if (index < 0 || index > layers_.size()) return;
    runLinkRenumbering(LinkRenumbering::forInsert(CommAddress::ofLevel(std::int32_t(index))));
    auto *layer = new TMapComms(this);
    layers_.insert(index, layer);
    layer->levelHint_ = int(index);
    changed();
    NotifyLayersEditor();
}

void TMapCommLevels::Delete(std::int64_t index)
{
    if (!layers_.at(index)) return;
    runLinkRenumbering(LinkRenumbering::forDelete(CommAddress::ofLevel(std::int32_t(index))));
    layers_.remove(index);
    changed();
    NotifyLayersEditor();
}

TMapCommNode *TMapCommLevels::resolve(const TMapCommLink &link) const
{
    const TMapComms *layer = layers_.at(link.level);
    const TMapComm *comm = layer ? layer->get_CommObject(link.comm) : nullptr;
    return comm ? comm->get_Node(link.node) : nullptr;
}

void TMapCommLevels::forEachNode(const std::function<void(TMapCommNode &)> &visit) const
{
    for (const TMapComms *layer : layers_) layer->forEachNode(visit);
}

void TMapCommLevels::runLinkRenumbering(const LinkRenumbering &renumbering)
{
    linkIndex_.invalidate();
    forEachNode([&renumbering](TMapCommNode &node) {
        for (int i = 0; i < renumbering.count; ++i) node.eraseLinks(renumbering.passes[i]);
    });
}

void TMapCommLevels::removeLinksTo(std::int32_t level, std::int32_t comm, std::int32_t node)
{
    if (!linkIndex_.valid()) {
        linkIndex_.startBuilding();
        forEachNode([this](TMapCommNode &holder) {
            for (const TMapCommLink &link : holder.links()) linkIndex_.added(&holder, link);
        });
    }
    const LinkPass pass = LinkPass::removeTo(CommAddress::ofNode(level, comm, node));
    for (TMapCommNode *holder : linkIndex_.take(level, comm, node)) holder->eraseLinks(pass);
}

void TMapCommLevels::RenumberBoundLayer(int oldLayer, int newLayer, int delta, int first, int last)
{
    forEachNode([=](TMapCommNode &node) {
        MapBinding b = node.Binding();
        if (b.layer == oldLayer) {
            b.layer = newLayer;
            if (newLayer == -1) b.object = -1;
        } else if (b.layer >= first && b.layer <= last) {
            b.layer += delta;
        }
        node.setBinding(b);
    });
}

void TMapCommLevels::RenumberBoundObject(const ObjectRenumbering &pass)
{
    forEachNode([&pass](TMapCommNode &node) { node.applyBindingPass(pass); });
}

std::int64_t TMapCommLevels::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::CommLevels);
    for (const TMapComms *layer : layers_) w.writeChild(*layer);
    return w.finish();
}

std::int64_t TMapCommLevels::ReadChunk(ByteStream &stream, std::int64_t position)
{
    while (layers_.size() > 0) Delete(0);
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::CommLevels) {
        while (r.more()) {
            const int index = Add();
            if (!r.readChild(*layers_.at(index))) Delete(index);
        }
    }
    return r.finish();
}

void TMapCommLevels::exchange(TMapCommLevels &other) noexcept
{
    layers_.swap(other.layers_);
    nodeIndex_.swap(other.nodeIndex_);
    linkIndex_.swap(other.linkIndex_);
    std::swap(CurrentLayerIndex, other.CurrentLayerIndex);
    std::swap(spreads_, other.spreads_);
    for (TMapComms *layer : layers_) layer->moveToLevels(this);
    for (TMapComms *layer : other.layers_) layer->moveToLevels(&other);
}

void TMapCommLevels::detach()
{
    page_.detach();
    layersEditor_ = nullptr;
    commMarks_ = nullptr;
}
