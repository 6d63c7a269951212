// The comm layers of a page, and the document's library of comm objects. This is the part
// the pages and the document rely on: the owner links, the layers editor, the chunk and
// the renumbering passes that map-layer changes run. The comm layers themselves, with
// their comms and nodes, arrive with the comm network.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/MapBinding.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <span>

class TMapLayersEdit;
class TMapMarks;
class TMapPage;

class TMapCommLevels : public ScriptClass<TMapCommLevels> {
public:
    static std::span<const Member<TMapCommLevels>> members() { return {}; }
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    // `commMarks` is the document's comm-mark library; `page` is none for the library of
    // comm objects. Neither is counted.
    TMapCommLevels(TMapMarks *commMarks, TMapPage *page);

    TMapMarks *get_CommMarks() const { return commMarks_; }
    void setCommMarks(TMapMarks *commMarks) { commMarks_ = commMarks; }
    TMapPage *page() const { return page_.get(); }
    void SetLayersEditor(TMapLayersEdit *editor) { layersEditor_ = editor; }
    TMapLayersEdit *layersEditor() const { return layersEditor_; }

    std::int32_t CurrentLayerIndex = -1;

    // Comm nodes bound to map layer `oldLayer` get `newLayer` (and no object when that is
    // -1); other nodes bound to a layer in first..last get `delta` added. Run by the page
    // before a map layer is inserted, deleted or moved.
    void RenumberBoundLayer(int oldLayer, int newLayer, int delta, int first, int last);
    // The pass a map layer runs on the bindings to its objects before one is inserted or
    // deleted.
    void RenumberBoundObject(const ObjectRenumbering &pass);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // The owning page lets it go: no page, no editor, no library.
    void detach();

protected:
    ~TMapCommLevels() override = default;

private:
    TMapMarks *commMarks_;
    ParentPointer<TMapPage> page_;
    TMapLayersEdit *layersEditor_ = nullptr;
};
