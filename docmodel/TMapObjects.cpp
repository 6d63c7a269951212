#include "docmodel/TMapObjects.h"

#include "docmodel/Chunk.h"
#include "scriptbase/VariantHelpers.h"

std::span<const Member<TMapObjects>> TMapObjects::members()
{
    static const Member<TMapObjects> table[] = {
        {3, "Params", MemberKind::Get, "", &TMapObjects::Params},
        {4, "Visible", MemberKind::GetPut, "v", &TMapObjects::VisibleMember},
    };
    return table;
}

TMapObjects::TMapObjects(TMapDocument *document, TMapPage *page)
    : objectSchema_(new TParams), layerSchema_(new TParams)
{
    document_.attach(document);
    page_.attach(page);
    EnsureDefaultParams();
    layerValues_ = new TObjectParam(layerSchema_);
    EnsureLayerParams();
    layerValues_->SetValue(LayerName, "New layer");
}

TMapObjects::~TMapObjects()
{
    objectSchema_->Release();
    layerValues_->Release();
    layerSchema_->Release();
}

void TMapObjects::AddParam(std::int32_t id, std::string_view name, std::int32_t type)
{
    objectSchema_->Add(id, name, type, "");
}

void TMapObjects::EnsureDefaultParams()
{
    objectSchema_->Add(ObjectKey, "ObjectKey", ptString, "");
    objectSchema_->Add(ObjectName, "ObjectName", ptString, "");
    objectSchema_->Add(Caption, "Caption", ptString, "");
    objectSchema_->Add(Owner, "Owner", ptString, "");
}

void TMapObjects::EnsureLayerParams()
{
    layerSchema_->Add(LayerKey, "LayerKey", ptString, "");
    layerSchema_->Add(LayerName, "LayerName", ptString, "");
    layerValues_->EnsureValues();
}

std::int64_t TMapObjects::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Layer);
    w.writeInt32(visible_ ? 1 : 0);
    w.writeChild(*objectSchema_);
    w.writeChild(*layerSchema_);
    w.writeChild(*layerValues_);
    return w.finish();
}

std::int64_t TMapObjects::ReadChunk(ByteStream &stream, std::int64_t position)
{
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::Layer) {
        std::int32_t visible = 0;
        if (r.readInt32(visible)) visible_ = visible == 1 ? 1 : 0;
        r.readChild(*objectSchema_);
        EnsureDefaultParams();
        r.readChild(*layerSchema_);
        r.readChild(*layerValues_);
        EnsureLayerParams();
        // The object chunks that follow are skipped with the rest of the body.
    }
    return r.finish();
}

void TMapObjects::detach()
{
    document_.detach();
    page_.detach();
}

void TMapObjects::Params(Invocation &call)
{
    call.returnChild(layerValues_);
}

void TMapObjects::VisibleMember(Invocation &call)
{
    bool value = false;
    if (call.isPut() && VariantToBool(&call.variantArg(0), value)) setVisible(value);
    call.returnBool(Visible());
}
