// A map layer: an ordered list of map objects (index 0 lies at the bottom), the schema of
// their values, the layer's own schema and values (its name is "LayerName"), and its
// visible flag. The same class is the document's library of cartographic marks, a layer
// with no document and no page whose objects other objects point to by index.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/MapBinding.h"
#include "docmodel/SharedCells.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "docmodel/UserParams.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TMapCommLevels;
class TMapDocument;
class TMapPage;

class TMapObjects : public ScriptClass<TMapObjects> {
public:
    static std::span<const Member<TMapObjects>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    // Fixed schema IDs.
    enum : std::int32_t { ObjectKey = 0, ObjectName = 1, Caption = 2, Owner = 3 };
    enum : std::int32_t { LayerKey = 0, LayerName = 1 };
    // The library's objects carry this value, added by the document.
    static constexpr std::int32_t Guid = 1000000;
    // New user properties take the first free ID of this range; IDs up to LastUserId
    // count as user IDs when a property is deleted.
    static constexpr std::int32_t FirstUserId = userparams::FirstUserId;
    static constexpr std::int32_t LastNewUserId = userparams::LastNewUserId;
    static constexpr std::int32_t LastUserId = userparams::LastUserId;

    // Neither is counted; the document passes none for both for its library.
    TMapObjects(TMapDocument *document, TMapPage *page);

    TParams *objectSchema() const { return objectSchema_; }
    TParams *layerSchema() const { return layerSchema_; }
    TObjectParam *layerValues() const { return layerValues_; }
    std::string name() const { return layerValues_->GetValue(LayerName); }

    bool Visible() const { return visible_ != 0; }
    void setVisible(bool visible)
    {
        if (visible == Visible()) return;
        visible_ = visible ? 1 : 0;
        changed();
    }

    TMapDocument *document() const { return document_.get(); }
    TMapPage *page() const { return page_.get(); }
    // Puts the layer under `document` (none detaches it): a load reads pages into a scratch
    // document and then hands them to the open one, so the objects point into the mark
    // library of `document` from here on. Library marks keep the size and state they took
    // when they were read (a load reads the same library into both documents).
    void attachDocument(TMapDocument *document);

    // ---- Objects ----
    int get_Count() const { return objects_.size(); }
    // Null outside 0..count-1 (no reference is added).
    TMapObject *get_MapObject(std::int64_t index) const { return objects_.at(index); }
    int IndexOf(const TMapObject *object) const { return objects_.indexOf(object); }
    // The first object whose GUID value is exactly `guid`; -1 when none or `guid` is empty.
    int FindByGUID(std::string_view guid) const;
    // The top-most object that the map point (x, y) hits: tried from the last to the
    // first; -1 when none. The visible flag is not looked at.
    int FindObject(std::int32_t x, std::int32_t y) const;
    // The objects whose bounds meet the box, bottom first.
    std::vector<TMapObject *> ObjectsMeeting(const MapBox &box) const;
    // The selected objects of the layer (TMapObject::setSelected), in list order.
    std::vector<TMapObject *> selection() const;

    // Appends a new object of type 0..3 pointing into the document's mark library, with a
    // value for every schema ID; returns its index. Another type appends nothing and
    // answers 0.
    int Add(std::int32_t type);
    // Appends a raster object without a mark library.
    int AddRasterObject();
    // Inserts a new object before `index` (0..count), after moving the bindings to the
    // objects from `index` on one up; false (nothing changed) for an index or type out of
    // range.
    bool Insert(std::int64_t index, std::int32_t type);
    // Unbinds the comm nodes bound to the object, moves the bindings to later objects one
    // down, and lets the object go: a script that holds it keeps it, detached. Ignored
    // outside 0..count-1.
    void Delete(std::int64_t index);

    // The objects the last paint of the page drew, searched first by the page's hit tests.
    // They are not counted: a deleted or reloaded object leaves the list at once.
    const std::vector<TMapObject *> &drawnObjects() const { return drawn_; }
    void ClearDrawn() { drawn_.clear(); }
    void AddDrawn(TMapObject *object) { drawn_.push_back(object); }

    // What the objects of other layers see of this one when it is the mark library.
    MarkLibraryList libraryList() const { return alive_; }

    // ---- Schemas ----
    // Adds the object-schema entry (no default) when the ID is new, and an empty value
    // for it to every object.
    void AddParam(std::int32_t id, std::string_view name, std::int32_t type);
    // 1 added with the first free user ID, 0 refused: an empty name, a name in use, a type
    // that is no property type, or no free ID.
    int AddUserParam(std::string_view name, std::int32_t type);
    // 1 deleted with every object's value for it, 0 refused: an empty or unknown name, or
    // an ID that is not a user ID.
    int DeleteUserParam(std::string_view name);
    // The first ID in first..last that the schema does not hold.
    static std::optional<std::int32_t> FirstFreeId(const TParams &schema, std::int32_t first,
                                                   std::int32_t last);
    void EnsureDefaultParams();
    void EnsureLayerParams();

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // The page lets the layer go: a script that still holds it keeps a layer of no page,
    // whose objects belong to no page either.
    void detach();
    // Exchanges the objects, their schema, the layer's values and the visible flag with
    // `other`, without allocating. Both belong to no page (the document's library); the
    // object schema keeps the link it had (link the schemas under the owner again).
    void exchange(TMapObjects &other) noexcept;

    // Links both schemas under the schema of what holds the layer (TParams::linkUnder).
    void linkSchemasUnder(const TParams *above);
    // Raises the revision of the document: every change of what the layer saves passes
    // through it (its objects' and values' changes reach the document through its schemas).
    void changed();

protected:
    ~TMapObjects() override;

private:
    // A layer that drops at least this many objects destroys them on the release thread.
    static constexpr size_t kReleasedApart = 4096;
    MarkLibraryList markLibrary() const;
    int append(TMapObject *object);
    // Gives the objects from `first` on their index in the layer.
    void renumberFrom(int first);
    // What the layer's objects are made with: the layer's own links, or (`apart`) links of
    // their own for a thread that makes many.
    TMapObject::Links links(bool apart = false);
    // A new object without values (a chunk brings them); another type gives a raster
    // object without a mark library. Its slot comes from `run` when given.
    TMapObject *newObject(std::int32_t type, const TMapObject::Links &links, TMapObject::SlotRun *run = nullptr) const;
    TMapObject *newObject(std::int32_t type) { return newObject(type, links()); }
    // The object a chunk of `tag` is read into: the type of Add for a tag ending in 2..4
    // (raster, polyline, library mark), else a raster object without a mark library.
    TMapObject *newObjectFor(std::uint32_t tag, const TMapObject::Links &links, TMapObject::SlotRun &run) const;
    // A long list of objects is read on several threads up to the first frame that does
    // not fit the layer (ParallelRead.h); ReadChunk reads on from there.
    void readObjectsInParts(ByteStream &stream, ByteReader &reader);
    // The comm layers whose bindings follow this layer's objects, with the layer's index
    // in the page; null for a layer of no page.
    TMapCommLevels *pageComms(int &layer) const;
    void deleteAll();

    void Count(Invocation &call);
    void MapObject(Invocation &call);
    void Params(Invocation &call);
    void VisibleMember(Invocation &call);
    void AddMember(Invocation &call);
    void DeleteMember(Invocation &call);
    void InsertMember(Invocation &call);
    void FindObjectMember(Invocation &call);

    OwnedList<TMapObject> objects_;
    mutable SpatialGrid<TMapObject> grid_;
    std::vector<TMapObject *> drawn_;
    std::shared_ptr<const OwnedList<TMapObject> *> alive_;
    SharedCells<MarkLibraryList> librarySlots_;
    TParams *objectSchema_;
    TParams *layerSchema_;
    TObjectParam *layerValues_;
    std::int32_t visible_ = 1;
    ParentPointer<TMapDocument> document_;
    ParentPointer<TMapPage> page_;
};
