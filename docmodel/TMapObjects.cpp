/*
 * Keeps an ordered list of map objects in which an object's index serves as its slot, its stacking
 * order and the number that comm bindings use. Adding, inserting and deleting therefore keep
 * bindings, slots, search grid and list in step, and end by raising the change through the object
 * schema. New objects are built from a set of links (page, schema, mark library) that a single
 * factory hands out, for script calls and for loading alike. Loading empties the layer, reads
 * flag, schemas and values in the order they were saved, then takes objects in parallel parts
 * before finishing one by one.
 */
#include "docmodel/TMapObjects.h"

#include "docmodel/BackgroundRelease.h"
#include "docmodel/Chunk.h"
#include "docmodel/ParallelRead.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPage.h"
#include "scriptbase/VariantHelpers.h"

#include <algorithm>
#include <new>

TMapObjects::TMapObjects(TMapDocument *document, TMapPage *page)
    : alive_(std::make_shared<const OwnedList<TMapObject> *>(&objects_)),
      librarySlots_(nullptr),
      objectSchema_(new TParams),
      layerSchema_(new TParams)
{
    document_.attach(document);
    page_.attach(page);
    linkSchemasUnder(page ? page->schema() : nullptr);
    // Must follow the attach above, because markLibrary() asks document_ for its library.
    librarySlots_.set(markLibrary());
    EnsureDefaultParams();
    // The values object has to exist before EnsureLayerParams(), which ends by filling in its
    // values; only then can the name be set.
    layerValues_ = new TObjectParam(layerSchema_);
    EnsureLayerParams();
    layerValues_->SetValue(LayerName, "New layer");
}

// Bindings are renumbered while the layer still belongs to its page; a page that goes
// away detaches its layers first.
TMapObjects::~TMapObjects()
{
    // Runs while the object schema is still held, since deleteAll() reports its change through it.
    // The shared cell behind alive_ is set to null next: whoever kept a copy from libraryList()
    // still owns the cell and reads null there instead of the address of a dead list.
    deleteAll();
    *alive_ = nullptr;
    objectSchema_->Release();
    layerValues_->Release();
    layerSchema_->Release();
}

void TMapObjects::attachDocument(TMapDocument *document)
{
    document_.attach(document);
    librarySlots_.set(markLibrary());
}

void TMapObjects::exchange(TMapObjects &other) noexcept
{
    // Each layer keeps its own grid, so objects must drop theirs before they change owner. The
    // drawn lists hold uncounted pointers into the old lists and go too.
    for (TMapObjects *list : {this, &other}) {
        for (TMapObject *object : list->objects_) object->forgetGrid();
        list->grid_.clear(); // filled again when first searched
        list->drawn_.clear();
    }
    // The lists trade contents, not addresses, so each alive_ cell stays valid and its holders now
    // find the new objects. Slots stay right because whole lists change places.
    objects_.swap(other.objects_);
    // Swapped by pointer, as the objects carry their schema in their links. The layer schema and
    // values below swap contents instead, so pointers to them still belong to the same layer.
    std::swap(objectSchema_, other.objectSchema_);
    layerSchema_->swapEntries(*other.layerSchema_);
    layerValues_->swapValues(*other.layerValues_);
    std::swap(visible_, other.visible_);
}

void TMapObjects::linkSchemasUnder(const TParams *above)
{
    objectSchema_->linkUnder(above);
    layerSchema_->linkUnder(above);
}

void TMapObjects::changed()
{
    objectSchema_->changed();
}

// Once the page is gone, pageComms() answers null, so later edits of a layer that a script still
// holds touch no bindings.
void TMapObjects::detach()
{
    document_.detach();
    page_.detach();
    linkSchemasUnder(nullptr);
    drawn_.clear();
    for (TMapObject *object : objects_) object->detach();
}

// ---- Objects ---------------------------------------------------------------------------

int TMapObjects::FindByGUID(std::string_view guid) const
{
    // Without this check, an empty argument would match the first object whose value is present
    // but empty.
    if (guid.empty()) return -1;
    for (int i = 0; i < objects_.size(); ++i) {
        const TObjectParam *values = objects_.at(i)->values();
        if (values->HasValue(Guid) && values->GetValue(Guid) == guid) return i;
    }
    return -1;
}

int TMapObjects::FindObject(std::int32_t x, std::int32_t y) const
{
    // The point is searched as a box of no size. The grid only narrows by bounds, bottom first, so
    // the reverse walk asks the top object first: if 2 and 5 are both hit, 5 is returned. The
    // answer is the object's slot, which is why slots must match the list at all times.
    const std::vector<TMapObject *> under = ObjectsMeeting({x, y, x, y});
    for (auto it = under.rbegin(); it != under.rend(); ++it)
        if ((*it)->HitTest(x, y)) return (*it)->slot();
    return -1;
}

std::vector<TMapObject *> TMapObjects::ObjectsMeeting(const MapBox &box) const
{
    return grid_.meeting(box, objects_);
}

std::vector<TMapObject *> TMapObjects::selection() const
{
    TMapPage *page = page_.get();
    if (!page) return {};
    // The page holds the selection as slots, which are turned into objects here.
    return page->selectedObjects().inList([this](int slot) { return objects_.at(slot); });
}

MarkLibraryList TMapObjects::markLibrary() const
{
    const TMapDocument *document = document_.get();
    return document && document->mapMarks() ? document->mapMarks()->libraryList() : nullptr;
}

TMapObject::Links TMapObjects::links(bool apart)
{
    // Both forms name the same page and schema; only the weak reference and the library slot
    // differ, so parts read on different threads do not share those two.
    if (apart) return {page(), objectSchema_, objectSchema_->anotherWeakRef(), librarySlots_.another()};
    return {page(), objectSchema_, objectSchema_->weakRef(), librarySlots_.main()};
}

TMapObject *TMapObjects::newObject(std::int32_t type, const TMapObject::Links &links, TMapObject::SlotRun *run) const
{
    // An unknown type drops the library link and becomes a raster object; AddRasterObject() relies
    // on this by passing -1.
    if (!TMapObject::isType(type)) {
        const TMapObject::Links plain{links.page, links.schema, links.schemaRef, nullptr};
        return run ? new (*run) TMapObject(plain, TMapObject::Raster) : new TMapObject(plain, TMapObject::Raster);
    }
    return run ? new (*run) TMapObject(links, type) : new TMapObject(links, type);
}

TMapObject *TMapObjects::newObjectFor(std::uint32_t tag, const TMapObject::Links &links, TMapObject::SlotRun &run) const
{
    const std::uint16_t low = chunktag::versionOf(tag);
    // Low halves 2, 3 and 4 give types 1, 2 and 3. Others, such as 1 or 5, give -1 and so a raster
    // object without a library.
    return newObject(low >= 2 && low <= 4 ? low - 1 : -1, links, &run);
}

int TMapObjects::append(TMapObject *object)
{
    object->EnsureParamValues();
    object->setSlot(objects_.size());
    // An unbuilt grid is left alone, since the first search fills it from the whole list.
    if (grid_.built()) object->indexIn(&grid_);
    objects_.append(object);
    changed();
    return objects_.size() - 1;
}

void TMapObjects::renumberFrom(int first)
{
    for (int i = std::max(first, 0); i < objects_.size(); ++i) objects_.at(i)->setSlot(i);
}

int TMapObjects::Add(std::int32_t type)
{
    return TMapObject::isType(type) ? append(newObject(type)) : 0;
}

int TMapObjects::AddRasterObject()
{
    return append(newObject(-1));
}

bool TMapObjects::Insert(std::int64_t index, std::int32_t type)
{
    const int count = objects_.size();
    // Checked in 64 bits, before the index is narrowed below. An index equal to the count is
    // allowed and puts the object on top.
    if (index < 0 || index > count || !TMapObject::isType(type)) return false;
    int layer = -1;
    // Bindings move before the list does, using the old count. With 5 objects and an insert at 2,
    // bindings to 2..4 become 3..5.
    if (TMapCommLevels *comms = pageComms(layer))
        comms->RenumberBoundObject(ObjectRenumbering::forInsert(layer, std::int32_t(index), count));
    TMapObject *object = newObject(type);
    object->EnsureParamValues();
    if (grid_.built()) object->indexIn(&grid_);
    objects_.insert(index, object);
    // Starts at the new object itself, which has been given no slot yet.
    renumberFrom(int(index));
    changed();
    return true;
}

void TMapObjects::Delete(std::int64_t index)
{
    // Null outside the list, so this doubles as the range check for the narrowing below.
    TMapObject *object = objects_.at(index);
    if (!object) return;
    int layer = -1;
    // The count still includes the object being deleted. With 5 objects and index 2, bindings to 3
    // and 4 become 2 and 3.
    if (TMapCommLevels *comms = pageComms(layer))
        comms->RenumberBoundObject(ObjectRenumbering::forDelete(layer, std::int32_t(index), objects_.size()));
    // The drawn list and the grid do not keep the object alive, so both must forget it before the
    // list lets it go.
    drawn_.erase(std::remove(drawn_.begin(), drawn_.end(), object), drawn_.end());
    object->indexIn(nullptr);
    object->setSlot(-1);
    objects_.remove(index);
    renumberFrom(int(index));
    changed();
}

// Every binding to the layer is unbound in one pass and the grid is cleared whole, so
// dropping a large layer costs no search per object.
void TMapObjects::deleteAll()
{
    drawn_.clear();
    // An already empty layer returns without raising a change.
    if (objects_.empty()) return;
    int layer = -1;
    if (TMapCommLevels *comms = pageComms(layer))
        comms->RenumberBoundObject(ObjectRenumbering::forDeleteAll(layer, objects_.size()));
    // One pass over the objects. When there are many, those that nobody else holds go to the
    // release thread as they are, since nobody sees them again; the rest are let go here.
    // Without memory for the list of those handed over, all are let go here.
    std::vector<TMapObject *> objects = objects_.takeAll();
    bool many = objects.size() >= kReleasedApart;
    std::vector<ScriptObject *> alone;
    try {
        // Reserving everything up front means the push_back below cannot run out of memory halfway
        // through the loop.
        if (many) alone.reserve(objects.size());
    } catch (const std::bad_alloc &) {
        many = false;
    }
    for (TMapObject *object : objects) {
        if (many && object->releasesAlone()) {
            alone.push_back(object);
            continue;
        }
        // Someone else may still hold this object, so it loses grid, slot and parents before the
        // layer drops its reference.
        object->forgetGrid();
        object->setSlot(-1);
        object->detach();
        object->Release();
    }
    backgroundrelease::releaseLater(std::move(alone));
    grid_.clear();
    changed();
}

TMapCommLevels *TMapObjects::pageComms(int &layer) const
{
    TMapPage *owner = page();
    layer = owner ? owner->IndexOfLayer(this) : -1;
    return layer >= 0 ? owner->commLevels() : nullptr;
}

// ---- Schemas ---------------------------------------------------------------------------

void TMapObjects::AddParam(std::int32_t id, std::string_view name, std::int32_t type)
{
    // An ID already present keeps its name and type.
    if (objectSchema_->Find(id)) return;
    objectSchema_->Add(id, name, type, "");
    for (TMapObject *object : objects_) object->EnsureParamValues();
}

std::optional<std::int32_t> TMapObjects::FirstFreeId(const TParams &schema, std::int32_t first,
                                                    std::int32_t last)
{
    return userparams::firstFreeId(schema, first, last);
}

int TMapObjects::AddUserParam(std::string_view name, std::int32_t type)
{
    // The helper works on the schema alone; the callback lets it reach the values of each object
    // in the layer.
    return userparams::add(*objectSchema_, name, type, [this](const auto &visit) {
        for (TMapObject *object : objects_) visit(*object->values());
    });
}

int TMapObjects::DeleteUserParam(std::string_view name)
{
    return userparams::remove(*objectSchema_, name, [this](const auto &visit) {
        for (TMapObject *object : objects_) visit(*object->values());
    });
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

// ---- Chunk -----------------------------------------------------------------------------

std::int64_t TMapObjects::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    // ReadChunk() reads in this same order. No object count is written: objects come last, and the
    // reader goes on until the chunk has no more.
    ChunkWriter w(stream, position, chunktag::Layer);
    w.writeInt32(visible_ ? 1 : 0);
    w.writeChild(*objectSchema_);
    w.writeChild(*layerSchema_);
    w.writeChild(*layerValues_);
    for (const TMapObject *object : objects_) w.writeChild(*object);
    return w.finish();
}

// A layer chunk of another version leaves an empty layer. Each object's type comes from
// the low 16 bits of its tag; an object whose chunk fails is dropped.
std::int64_t TMapObjects::ReadChunk(ByteStream &stream, std::int64_t position)
{
    deleteAll();
    // Needed besides deleteAll(), which returns early for an empty layer without touching the
    // grid.
    grid_.clear(); // filled again when first searched
    ChunkReader r(stream, position);
    if (r.tag() != chunktag::Layer) return r.finish();
    std::int32_t visible = 0;
    // Only 1 means visible; another number hides the layer, and a failed read keeps the flag as it
    // was.
    if (r.readInt32(visible)) visible_ = visible == 1 ? 1 : 0;
    r.readChild(*objectSchema_);
    // The schema just read may lack fixed entries. They are put back before the objects are read,
    // because objects take their missing values from it.
    EnsureDefaultParams();
    r.readChild(*layerSchema_);
    r.readChild(*layerValues_);
    EnsureLayerParams();
    readObjectsInParts(stream, r);
    const TMapObject::Links made = links();
    TMapObject::SlotRun run;
    while (r.more()) {
        const std::optional<std::uint32_t> tag = r.nextTag();
        if (!tag) break;
        // Made as Add or AddRasterObject make them, but without values: the object's chunk
        // brings them and gives it the missing ones.
        ComPtr<TMapObject> object = ComPtr<TMapObject>::adopt(newObjectFor(*tag, made, run));
        // A failed object is released by its ComPtr. Slots come from the current size, so no gap
        // remains: if the third of five fails, the others get 0..3.
        if (!r.readChild(*object)) continue;
        object->setSlot(objects_.size());
        objects_.append(object.detach());
    }
    return r.finish();
}

// Each part makes its objects with links and slots of its own.
void TMapObjects::readObjectsInParts(ByteStream &stream, ByteReader &reader)
{
    const parallelread::ChildRow row(stream, reader);
    if (row.empty()) return;
    std::vector<TMapObject::Links> partLinks;
    // Filled completely before reading starts, because the factories below keep references to its
    // elements.
    for (size_t p = 0; p < row.parts(); ++p) partLinks.push_back(links(true));
    const int first = objects_.size();
    row.readInto(objects_, [&](const parallelread::ChildRow::Part &part) {
        return [this, &links = partLinks[part.index()], run = TMapObject::SlotRun()](
                   const parallelread::ChildRow::Child &child) mutable {
            return ComPtr<TMapObject>::adopt(newObjectFor(child.tag, links, run));
        };
    });
    // Slots are given once all parts are in the list, when each object's final index is known.
    renumberFrom(first);
}

// ---- Script members --------------------------------------------------------------------

std::span<const Member<TMapObjects>> TMapObjects::members()
{
    static const Member<TMapObjects> table[] = {
        {1, "Count", MemberKind::Get, "", &TMapObjects::Count},
        {2, "MapObject", MemberKind::Get, "i", &TMapObjects::MapObject},
        {3, "Params", MemberKind::Get, "", &TMapObjects::Params},
        {4, "Visible", MemberKind::GetPut, "v", &TMapObjects::VisibleMember},
        {5, "Add", MemberKind::Method, "i", &TMapObjects::AddMember},
        {6, "Delete", MemberKind::Method, "i", &TMapObjects::DeleteMember},
        {7, "Insert", MemberKind::Method, "ii", &TMapObjects::InsertMember},
        {8, "FindObject", MemberKind::Method, "ii", &TMapObjects::FindObjectMember},
    };
    return table;
}

void TMapObjects::Count(Invocation &call)
{
    call.returnInt(get_Count());
}

void TMapObjects::MapObject(Invocation &call)
{
    call.returnChild(get_MapObject(call.intArg(0)));
}

void TMapObjects::Params(Invocation &call)
{
    call.returnChild(layerValues_);
}

void TMapObjects::VisibleMember(Invocation &call)
{
    bool value = false;
    // A value that does not convert to a boolean leaves the flag alone. A put also returns the
    // flag as it now stands.
    if (call.isPut() && VariantToBool(&call.variantArg(0), value)) setVisible(value);
    call.returnBool(Visible());
}

void TMapObjects::AddMember(Invocation &call)
{
    call.returnInt(Add(call.intArg(0)));
}

void TMapObjects::DeleteMember(Invocation &call)
{
    Delete(call.intArg(0));
}

// An index or type out of range changes nothing.
void TMapObjects::InsertMember(Invocation &call)
{
    Insert(call.intArg(0), call.intArg(1));
}

void TMapObjects::FindObjectMember(Invocation &call)
{
    // A miss gives -1, which get_MapObject() turns into null.
    call.returnChild(get_MapObject(FindObject(call.intArg(0), call.intArg(1))));
}
