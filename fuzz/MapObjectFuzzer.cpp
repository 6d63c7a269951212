// One map object chunk of any of the four types (the tag says which), read against an object
// schema and a small library of cartographic marks. The object must survive a save and a
// second read unchanged; it is then drawn at three zooms and used as the map editor uses it.
#include "FuzzSupport.h"

#include "docmodel/ChunkTags.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "platform/com/ComPtr.h"

#include <memory>

namespace {

// The layer schema's fixed entries and a library of one mark of each type; a library mark
// is sized from the library object it points at.
struct Document {
    ComPtr<TParams> schema = ComPtr<TParams>::adopt(new TParams);
    OwnedList<TMapObject> library;
    std::shared_ptr<const OwnedList<TMapObject> *> alive =
        std::make_shared<const OwnedList<TMapObject> *>(&library);
    MarkLibraryRef slot = std::make_shared<MarkLibraryList>(alive);

    Document()
    {
        schema->Add(0, "ObjectKey", ptString, "");
        schema->Add(1, "ObjectName", ptString, "");
        schema->Add(2, "Caption", ptString, "");
        for (std::int32_t type = 0; type < 4; ++type)
            library.append(new TMapObject(nullptr, schema.get(), type, nullptr));
    }
    ~Document() { *alive = nullptr; }

    // An object of the type the chunk's tag names, read from `stream`; null for a tag of
    // another kind, which no object reads (the layer skips such a chunk).
    ComPtr<TMapObject> read(ByteStream &stream, std::int64_t *next) const
    {
        std::uint8_t bytes[4] = {};
        stream.seek(0);
        if (stream.read(bytes, 4) != 4) return {};
        const std::uint32_t tag = std::uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16) |
                                  std::uint32_t(bytes[3]) << 24;
        const std::int32_t type = std::int32_t(chunktag::versionOf(tag)) - 1;
        if (chunktag::kindOf(tag) != chunktag::kindOf(chunktag::ObjectRaster) || type < 0 || type > 3)
            return {};
        auto object = ComPtr<TMapObject>::adopt(new TMapObject(nullptr, schema.get(), type, slot));
        *next = object->ReadChunk(stream, 0);
        return object;
    }
};

void useObject(TMapObject &object)
{
    fuzz::Surface surface;
    for (double zoom : {100.0, 250.0, 3.0})
        object.Draw(surface.dc, fuzz::near(object.x(), -10), fuzz::near(object.y(), -10), 64, 48, zoom);
    (void)object.HitTest(fuzz::near(object.x(), 1), fuzz::near(object.y(), 1));
    (void)object.HasContent();
    (void)object.prototype();
    (void)object.GetPixel(object.width() / 2, object.height() / 2);
    object.FloodFill(0, 0);
    (void)object.TopAt(object.x(), object.y());
    object.UpdateBounds();
    object.Move(-7, 9);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::ensureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Document document;
    MemoryStream stream(fuzz::bytesOf(data, size));
    std::int64_t next = 0;
    ComPtr<TMapObject> object = document.read(stream, &next);
    if (!object || next <= 0) return 0;

    const std::vector<std::uint8_t> saved = fuzz::chunkBytes(*object);
    MemoryStream again(saved);
    ComPtr<TMapObject> reread = document.read(again, &next);
    fuzz::check(reread && next > 0, "a saved object reads again");
    fuzz::check(fuzz::chunkBytes(*reread) == saved, "a saved object reads back unchanged");

    useObject(*object);
    return 0;
}
