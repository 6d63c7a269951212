// A map layer: the schema of its objects' values, its own schema and values (its name is
// "LayerName"), and its visible flag. The same class is the document's library of
// cartographic marks, a layer with no document and no page. The objects arrive with the
// map objects; until then a layer's object chunks are skipped on reading.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class TMapDocument;
class TMapPage;

class TMapObjects : public ScriptClass<TMapObjects> {
public:
    static std::span<const Member<TMapObjects>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    // Fixed schema IDs.
    enum : std::int32_t { ObjectKey = 0, ObjectName = 1, Caption = 2, Owner = 3 };
    enum : std::int32_t { LayerKey = 0, LayerName = 1 };

    // Neither is counted; the document passes none for both for its library.
    TMapObjects(TMapDocument *document, TMapPage *page);

    TParams *objectSchema() const { return objectSchema_; }
    TParams *layerSchema() const { return layerSchema_; }
    TObjectParam *layerValues() const { return layerValues_; }
    std::string name() const { return layerValues_->GetValue(LayerName); }

    bool Visible() const { return visible_ != 0; }
    void setVisible(bool visible) { visible_ = visible ? 1 : 0; }

    TMapDocument *document() const { return document_.get(); }
    TMapPage *page() const { return page_.get(); }
    // Puts the layer under `document` (none detaches it): a load reads pages into a scratch
    // document and then hands them to the open one, so everything the layer takes from its
    // document (the mark library its objects point into) must follow here.
    void attachDocument(TMapDocument *document) { document_.attach(document); }

    // Adds the object-schema entry (no default) when the ID is new.
    void AddParam(std::int32_t id, std::string_view name, std::int32_t type);
    void EnsureDefaultParams();
    void EnsureLayerParams();

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // The page lets the layer go: a script that still holds it keeps a layer of no page.
    void detach();

protected:
    ~TMapObjects() override;

private:
    void Params(Invocation &call);
    void VisibleMember(Invocation &call);

    TParams *objectSchema_;
    TParams *layerSchema_;
    TObjectParam *layerValues_;
    std::int32_t visible_ = 1;
    ParentPointer<TMapDocument> document_;
    ParentPointer<TMapPage> page_;
};
