// The comm layers of a page, and the document's library of comm objects (the same class
// without a page). Holds the layers in order, finds nodes by position, runs the
// renumbering passes that keep links and bindings pointing at the same elements, spreads
// the network's state, and reads and writes the comm layers' chunk.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/CommLinkIndex.h"
#include "docmodel/CommLinks.h"
#include "docmodel/CommNodeIndex.h"
#include "docmodel/IndexHint.h"
#include "docmodel/MapBinding.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <functional>
#include <span>

namespace gdi {
class Dc;
}

class TMapComm;
class TMapCommNode;
class TMapComms;
class TMapLayersEdit;
class TMapMarks;
class TMapPage;
class TParams;

class TMapCommLevels : public ScriptClass<TMapCommLevels> {
public:
    static std::span<const Member<TMapCommLevels>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    // `commMarks` is the document's comm-mark library; `page` is none for the library of
    // comm objects. Neither is counted.
    TMapCommLevels(TMapMarks *commMarks, TMapPage *page);

    TMapMarks *get_CommMarks() const { return commMarks_; }
    void setCommMarks(TMapMarks *commMarks) { commMarks_ = commMarks; }
    TMapPage *page() const { return page_.get(); }
    // What the comm layers' schemas are linked under (TParams::linkUnder): the page's, or
    // for the document's library of comms, the comm marks'.
    TParams *schemaAbove() const;
    // Raises the revision of the document: every change of the list of layers passes
    // through it.
    void changed();
    void SetLayersEditor(TMapLayersEdit *editor) { layersEditor_ = editor; }
    TMapLayersEdit *layersEditor() const { return layersEditor_; }
    void NotifyLayersEditor();

    // Set by the layer editor; not adjusted when layers are inserted or deleted, so it is
    // checked wherever it is used.
    std::int32_t CurrentLayerIndex = -1;

    int get_Count() const { return layers_.size(); }
    TMapComms *get_Layer(std::int64_t index) const { return layers_.at(index); }
    int IndexOf(const TMapComms *layer) const { return layers_.indexOf(layer); }
    int indexOf(const TMapComms *layer, int &hint) const;
    TMapComms *get_CurrentLayer() const { return layers_.at(CurrentLayerIndex); }

    // ---- Drawing and hit testing (TMapCommDraw.cpp) ----
    // Draws the comms of every layer that is visible and not hidden, in order.
    void Draw(gdi::Dc &dc, std::int32_t ox, std::int32_t oy, std::int32_t viewWidth,
              std::int32_t viewHeight, double zoom) const;
    // The current layer when one of its comms has a node at the point, or when the point
    // hits one of its comms; none otherwise (and without a current layer).
    TMapComms *CurrentLayerNodeHit(std::int32_t x, std::int32_t y) const;
    TMapComms *CurrentLayerLineHit(std::int32_t x, std::int32_t y) const;

    int Add();
    // 0..count; another index is refused.
    void Insert(std::int64_t index);
    void Delete(std::int64_t index);

    // The node a link names; none when any of its indices is out of range.
    TMapCommNode *resolve(const TMapCommLink &link) const;
    void forEachNode(const std::function<void(TMapCommNode &)> &visit) const;
    void runLinkRenumbering(const LinkRenumbering &renumbering);
    CommNodeIndex &nodeIndex() { return nodeIndex_; }
    CommLinkIndex &linkIndex() { return linkIndex_; }
    // Removes every link to the node at (level, comm, node) from every node.
    void removeLinksTo(std::int32_t level, std::int32_t comm, std::int32_t node);

    // Comm nodes bound to map layer `oldLayer` get `newLayer` (and no object when that is
    // -1); other nodes bound to a layer in first..last get `delta` added. Run by the page
    // before a map layer is inserted, deleted or moved.
    void RenumberBoundLayer(int oldLayer, int newLayer, int delta, int first, int last);
    // The pass a map layer runs on the bindings to its objects before one is inserted or
    // deleted.
    void RenumberBoundObject(const ObjectRenumbering &pass);

    // Recomputes every node's state: a reset, then the spread from every source.
    void BuildModel();
    // A new number for one spread from a source (see TMapCommNode::PropagateState).
    std::uint32_t nextSpread() { return ++spreads_; }

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // The owning page lets it go: no page, no editor, no library.
    void detach();
    // Exchanges the comm layers, with their indexes, with `other`, without allocating. Both
    // belong to no page (the document's library) and name the marks each reaches through its
    // own collection, which the caller exchanges as well (TMapMarks::exchange).
    void exchange(TMapCommLevels &other) noexcept;

protected:
    ~TMapCommLevels() override;

private:
    // Script members (TMapCommScript.cpp).
    void CountMember(Invocation &call);
    void LayerMember(Invocation &call);
    void AddMember(Invocation &call);
    void BuildModelMember(Invocation &call);
    void DeleteMember(Invocation &call);
    void InsertMember(Invocation &call);
    OwnedList<TMapComms> layers_;
    CommNodeIndex nodeIndex_;
    CommLinkIndex linkIndex_;
    TMapMarks *commMarks_;
    ParentPointer<TMapPage> page_;
    TMapLayersEdit *layersEditor_ = nullptr;
    std::uint32_t spreads_ = 0;
};
