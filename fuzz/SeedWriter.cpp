// Writes the binary seed inputs of corpus/ from elements built with the model's own API, so
// the seeds are what the program itself saves. Usage: fuzz_seed_writer <corpus folder>.
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Bmp.h"
#include "scriptbase/TXUMABitmap.h"
#include "scriptbase/VariantHelpers.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A 2 x 1 picture value as a script gives it.
VARIANT smallPicture()
{
    // The returned VARIANT holds the new bitmap object, and the caller has to clear it with
    // VariantClear, as writeParams does once the value is set.
    auto *object = new TXUMABitmap;
    object->bitmap()->SetSize(2, 1);
    VARIANT v;
    VariantFromDispatch(&v, object);
    return v;
}

// Missing parent folders are made first, and an existing seed of the same name is replaced. Binary
// mode matters on Windows, where text mode would turn each 0x0A byte into two. The stream is a
// temporary, so the file is flushed and closed before save returns.
void save(const fs::path &file, const std::vector<std::uint8_t> &bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// One field of each of five property types, each with a value that differs from its default. The
// schema is complete before EnsureValues runs, and EnsureValues runs before the first SetValue,
// because the values belong to the fields the schema declares.
void writeParams(const fs::path &dir)
{
    auto schema = ComPtr<TParams>::adopt(new TParams);
    schema->Add(0, "Name", ptString, "\xcd\xee\xe2\xfb\xe9"); // cp1251
    schema->Add(1, "Count", ptInteger, "12");
    schema->Add(2, "Scale", ptFloat, "0.5");
    schema->Add(3, "Colour", ptColor, "$FF");
    schema->Add(4, "Picture", ptPicture, "");
    auto values = ComPtr<TObjectParam>::adopt(new TObjectParam(schema.get()));
    values->EnsureValues();
    values->SetValue(0, "text value");
    values->SetValue(1, "-7");
    values->SetValue(2, "3.25");
    values->SetValue(3, "0x00FF00");
    // The local VARIANT remains this function's to clear, whatever SetVariant did with it.
    VARIANT picture = smallPicture();
    values->SetVariant(4, picture);
    VariantClear(&picture);

    MemoryStream out;
    // The value chunk starts where the schema chunk ended, so WriteChunk's result is passed on as
    // the next position. ParamsFuzzer reads the two in the same order, the schema at 0 and the
    // values at the position its read returns.
    const std::int64_t next = schema->WriteChunk(out, 0);
    values->WriteChunk(out, next);
    save(dir / "params" / "all-types.bin", out.bytes());
}

// Two marks: one with a figure of each kind used here and no values set, and one with a single
// figure and both its name and GUID set. The GUID parameter is added to the collection before any
// mark, so that the second mark can take a value for it.
void writeMarks(const fs::path &dir)
{
    auto marks = ComPtr<TMapMarks>::adopt(new TMapMarks);
    marks->AddParam(TMapMarks::kGuid, "GUID", ptString);
    TMapMark *figures = marks->get_Items(marks->Add());
    // The eight numbers after the kind are up to four x, y pairs, followed by the border colour,
    // the fill colour and the line width. The quadrilateral uses all four pairs, (0,0) (8,0) (8,8)
    // (0,8); the triangle uses three and leaves the last at 0, 0. The sector puts the points
    // (20,10) and (10,0) on the edge of its 20 x 20 box.
    figures->AddFigure(ftLine, 0, 0, 10, 10, 0, 0, 0, 0, 0x0000FF, -1, 1);
    figures->AddFigure(ftRectangle, 2, 2, 12, 8, 0, 0, 0, 0, 0, 0x00FF00, 2);
    figures->AddFigure(ftEllipse, -4, -4, 4, 4, 0, 0, 0, 0, -1, 0xFF0000, 0);
    figures->AddFigure(ftQuadrilateral, 0, 0, 8, 0, 8, 8, 0, 8, 0x123456, 0x654321, 1);
    figures->AddFigure(ftTriangle, 0, 10, 5, 0, 10, 10, 0, 0, 0, -1, 3);
    figures->AddFigure(ftSector, 0, 0, 20, 20, 20, 10, 10, 0, 0, 0xABCDEF, 1);
    TMapMark *named = marks->get_Items(marks->Add());
    named->AddFigure(ftRectangle, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1);
    named->values()->SetValue(TMapMarks::kMarkName, "Station");
    named->values()->SetValue(TMapMarks::kGuid, "{00000000-0000-0000-0000-000000000001}");

    MemoryStream out;
    marks->WriteChunk(out, 0);
    save(dir / "marks" / "figures-and-values.bin", out.bytes());
}

// Gives `object` of its type a bit of every field the chunk stores.
void fillObject(TMapObject &object, int index)
{
    // The fields common to all types come first; a case below may replace them, as MultiState does
    // with the colour. `index` only moves a raster, 30 units to the right for each step.
    object.set_Color(0x00336699);
    object.captionDx = 4;
    object.captionAngle = 450;
    switch (object.type()) {
    case TMapObject::Raster:
        object.AllocRaster(40, 6);
        // The raster is 40 x 6, so its last pixel is (39, 5) and this line runs from corner to
        // corner.
        object.RasterLine(0, 0, 39, 5);
        object.RasterRectangle(2, 1, 10, 4);
        object.SetPosition(30 * index, 10);
        break;
    case TMapObject::Polyline:
        object.AddTop(10, 10);
        object.AddTop(200, -40);
        object.AddTop(-5, 300);
        break;
    case TMapObject::LibraryMark:
        object.SetPosition(100, 200);
        // In the document of writeDocuments this points at the second library object, the
        // multi-state mark; in a map object seed the object stands alone, without a library.
        object.set_MarkIndex(1);
        break;
    case TMapObject::MultiState: {
        TMapMark *state = object.stateMarks()->get_Items(object.stateMarks()->Add());
        state->AddFigure(ftRectangle, 0, 0, 8, 8, 0, 0, 0, 0, 0, 0xFF, 1);
        object.SetPosition(-50, 60);
        object.set_Color(0x01000000);
        break;
    }
    }
}

// Indexed by the object type number, so the order has to follow the type constants of TMapObject.
// The texts serve as seed file names, object names and captions alike.
const char *const kTypeNames[] = {"raster", "polyline", "library-mark", "multi-state"};

// One seed for each object type, holding a single object chunk at position 0. The objects are
// built outside any layer, so the schema they would otherwise share is made here, and
// EnsureParamValues has to run before the name, field 1, can be set.
void writeMapObjects(const fs::path &dir)
{
    auto schema = ComPtr<TParams>::adopt(new TParams);
    schema->Add(0, "ObjectKey", ptString, "");
    schema->Add(1, "ObjectName", ptString, "");
    schema->Add(2, "Caption", ptString, "");
    for (std::int32_t type = 0; type < 4; ++type) {
        auto object = ComPtr<TMapObject>::adopt(new TMapObject(nullptr, schema.get(), type, nullptr));
        object->EnsureParamValues();
        object->values()->SetValue(1, kTypeNames[type]);
        fillObject(*object, type);
        MemoryStream out;
        object->WriteChunk(out, 0);
        save(dir / "map_object" / (std::string(kTypeNames[type]) + ".bin"), out.bytes());
    }
}

// ---- Sample documents -------------------------------------------------------------------

// A state picture of the size: a filled rectangle with a border.
void addStatePicture(TMapMarks &marks, std::int32_t size, std::int32_t fill)
{
    // Add gives the index of the new mark, which get_Items turns into the mark itself; the same
    // pairing is used for layers, map objects and comm objects. The second figure is a diagonal
    // from (0, size) to (size, 0), so a state is recognisable by its size, its fill and its
    // stroke.
    TMapMark *mark = marks.get_Items(marks.Add());
    mark->AddFigure(ftRectangle, 0, 0, size, size, 0, 0, 0, 0, 0, fill, 1);
    mark->AddFigure(ftLine, 0, size, size, 0, 0, 0, 0, 0, 0xFF, -1, 2);
}

// The library every object type can point into: a raster (a pattern for polygons), a
// polyline, a polygon, and a multi-state mark of three states (a line mark for polylines);
// each keeps a colour and a state of its own that the objects drawn through it do not share.
void fillLibrary(TMapObjects &library)
{
    // The order of the four Add calls fixes the indexes that other code uses: raster 0, polyline
    // 1, polygon 2, multi-state mark 3. addLibraryMarks runs through 0 to 3, and addDrawnObjects
    // names 0 as its pattern and 3 as its line mark, so a new prototype belongs at the end.
    TMapObject &raster = *library.get_MapObject(library.Add(TMapObject::Raster));
    raster.AllocRaster(8, 8);
    raster.RasterLine(0, 0, 7, 7);
    raster.RasterLine(0, 7, 7, 0);
    raster.set_Color(0x000000);
    TMapObject &line = *library.get_MapObject(library.Add(TMapObject::Polyline));
    // Only the first element names std::pair; the list's element type is deduced from it and the
    // other braces convert to it.
    for (auto [x, y] : {std::pair{0, 0}, {30, 10}, {10, 30}}) line.AddTop(x, y);
    line.setLineWidth(2);
    line.set_Color(0x00FF00);
    TMapObject &polygon = *library.get_MapObject(library.Add(TMapObject::Polyline));
    for (auto [x, y] : {std::pair{0, 0}, {24, 0}, {24, 24}, {0, 24}}) polygon.AddTop(x, y);
    // Width 0 makes the polyline a filled polygon, which is why its first point is not repeated at
    // the end.
    polygon.setLineWidth(0);
    polygon.set_Color(0x808000);
    TMapObject &states = *library.get_MapObject(library.Add(TMapObject::MultiState));
    addStatePicture(*states.stateMarks(), 12, 0x00FFFF);
    addStatePicture(*states.stateMarks(), 20, 0xFF00FF);
    addStatePicture(*states.stateMarks(), 6, 0x0000FF);
    states.set_Color(0x00000000); // state 0
}

// Library marks of every library object, in colours, states and scalings other than the
// prototype's, with captions.
void addLibraryMarks(TMapObjects &layer, std::int32_t x, std::int32_t y)
{
    // The top byte carries the state of a multi-state mark and the lower three the colour:
    // 0x01FF8000 asks for state 1 and 0x02000000 for state 2, the last of the three states in the
    // library. The prototype itself stands at state 0.
    const std::uint32_t colours[] = {0x0000FF, 0x00FF0000, 0x000080FF, 0x01FF8000, 0x02000000};
    // A grid of 4 x 5 = 20 marks, 60 units apart, with one row for each library object and one
    // column for each colour. Index 2 with variant 3 lands at (x + 180, y + 120). Variants 1 and 3
    // are not scaled, and only variant 0 has a caption, so each row shows both cases.
    for (int index = 0; index < 4; ++index)
        for (int variant = 0; variant < 5; ++variant) {
            TMapObject &mark = *layer.get_MapObject(layer.Add(TMapObject::LibraryMark));
            mark.set_MarkIndex(index);
            mark.set_Color(colours[variant]);
            mark.setNotScaled(variant % 2 == 1);
            mark.SetPosition(x + 60 * variant, y + 60 * index);
            if (variant == 0) mark.values()->SetValue(TMapObjects::Caption, "mark");
        }
}

// Rasters, open and closed polylines, polygons filled solid and with the library's pattern,
// polylines drawn with the library's line mark, multi-state marks and captions.
void addDrawnObjects(TMapObjects &layer)
{
    TMapObject &raster = *layer.get_MapObject(layer.Add(TMapObject::Raster));
    raster.AllocRaster(32, 16);
    raster.RasterRectangle(1, 1, 30, 14);
    raster.RasterLine(0, 0, 31, 15);
    raster.SetPosition(-120, -80);
    raster.set_Color(0x0000C0);
    // Each shape takes the first `tops` points of this list. Five points come back to the start
    // and close the line, three leave an open corner, and four are enough for a polygon. The third
    // shape, moved by (800, 300), gets (800,300) (1200,300) (1200,700) (800,700).
    const std::pair<int, int> square[] = {{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}};
    struct Shape {
        std::int32_t dx, dy;
        std::uint8_t width;
        std::int32_t markIndex;
        std::uint32_t colour;
        size_t tops;
    };
    // A markIndex of -1 draws without a library object; 0 and 3 are positions fixed by
    // fillLibrary, so the last two shapes need a document whose library was filled by it.
    const Shape shapes[] = {
        {-200, 300, 1, -1, 0x0000FF, 5}, // closed
        {300, 300, 3, -1, 0x00A000, 3},  // open
        {800, 300, 0, -1, 0xA00000, 4},  // polygon
        {1300, 300, 0, 0, 0x00A0A0, 4},  // polygon with the pattern
        {-200, 800, 12, 3, 0x000000, 3}, // polyline with the line mark
    };
    for (const Shape &shape : shapes) {
        TMapObject &o = *layer.get_MapObject(layer.Add(TMapObject::Polyline));
        for (size_t i = 0; i < shape.tops; ++i) o.AddTop(shape.dx + square[i].first, shape.dy + square[i].second);
        o.setLineWidth(shape.width);
        o.set_MarkIndex(shape.markIndex);
        o.set_Color(shape.colour);
        o.setColorA(0xFFFFFF);
        o.values()->SetValue(TMapObjects::Caption, "shape");
        o.setCaptionSize(40);
    }
    TMapObject &states = *layer.get_MapObject(layer.Add(TMapObject::MultiState));
    addStatePicture(*states.stateMarks(), 16, 0x00C000);
    addStatePicture(*states.stateMarks(), 24, 0xC00000);
    // Top byte 1 selects the second of the two pictures just added, the one of size 24.
    states.set_Color(0x01000000);
    states.SetPosition(600, -100);
}

// Every kind of map object on two pages, library marks drawn through every kind of library
// object, and comm layers.
std::vector<std::uint8_t> fullDocument()
{
    auto doc = ComPtr<TMapDocument>::adopt(new TMapDocument);
    fillLibrary(*doc->mapMarks());
    // The only comm mark, index 0, which the device on each page refers to below.
    TMapMark *commMark = doc->commMarks()->get_Items(doc->commMarks()->Add());
    commMark->AddFigure(ftEllipse, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0xFF, 1);
    TMapPages &pages = *doc->pages();
    pages.Add();
    pages.Add(6371032, 1);
    for (int index = 0; index < 2; ++index) {
        TMapPage &page = *pages.get_Page(index);
        page.set_BGColor(index == 0 ? 0xF0F0F0 : 0xE0FFE0);
        page.AddLayer();
        page.AddLayer();
        addDrawnObjects(*page.get_Layer(0));
        addLibraryMarks(*page.get_Layer(1), 100, -300);
        TMapCommLevels &levels = *page.commLevels();
        // The line's level is added first and the device's second, so they are levels 0 and 1, the
        // numbers the links below use.
        TMapComms &lines = *levels.get_Layer(levels.Add());
        TMapComms &devices = *levels.get_Layer(levels.Add());
        TMapComm &line = *lines.get_CommObject(lines.Add());
        line.AddNode(-100, 1200);
        line.AddNode(500, 1300);
        line.AddNode(900, 1100);
        line.set_Color(0x0000FF);
        TMapComm &device = *devices.get_CommObject(devices.Add());
        device.set_MarkIndex(0);
        device.AddNode(900, 1100);
        // The link is recorded at both ends. The device's node points to level 0, object 0, node
        // 2, the line's last node; that node points back to level 1, object 0, node 0. Both lie at
        // (900, 1100). Adding a node before node 2, or swapping the levels, means changing these
        // numbers too.
        device.get_Node(0)->AddLink(0, 0, 2, 0);
        line.get_Node(2)->AddLink(1, 0, 0, 0);
        line.SaveState();
    }
    pages.set_CurrentPage(0);
    MemoryStream out;
    doc->SaveToStream(out, 0);
    return out.bytes();
}

// Many layers of library marks and shapes, some hidden, over one wide page.
std::vector<std::uint8_t> mapLayers()
{
    auto doc = ComPtr<TMapDocument>::adopt(new TMapDocument);
    fillLibrary(*doc->mapMarks());
    doc->pages()->Add();
    TMapPage &page = *doc->pages()->get_Page(0);
    // Layers 0, 2 and 4 hold library marks, starting at (0, 0), (4000, 1000) and (8000, 2000),
    // which is what makes the page wide. Layers 1, 3 and 5 hold the same shapes at the same place,
    // and layer 3 is the hidden one.
    for (int index = 0; index < 6; ++index) {
        TMapObjects &layer = *page.get_Layer(page.AddLayer());
        if (index % 2 == 0) addLibraryMarks(layer, 2000 * index, 500 * index);
        else addDrawnObjects(layer);
        layer.setVisible(index != 3);
    }
    MemoryStream out;
    doc->SaveToStream(out, 0);
    return out.bytes();
}

// Four document seeds: one with nothing added, one built here with fields of its own on the
// document, page and layer, and the two larger ones from fullDocument and mapLayers.
void writeDocuments(const fs::path &dir)
{
    auto empty = ComPtr<TMapDocument>::adopt(new TMapDocument);
    MemoryStream emptyOut;
    empty->SaveToStream(emptyOut, 0);
    save(dir / "document" / "empty.vmd", emptyOut.bytes());

    auto doc = ComPtr<TMapDocument>::adopt(new TMapDocument);
    doc->values()->SetValue(TMapDocument::DocType, "\xd1\xf5\xe5\xec\xe0"); // cp1251
    // A field added to an existing document needs EnsureValues before its value can be set; the
    // page and layer below follow the same order. DocType is set without it, as the document
    // brings that field itself. The default is written with a comma and the value with a point, so
    // the seed holds both spellings of a real.
    doc->schema()->Add(100000, "Depth", ptFloat, "1,5");
    doc->values()->EnsureValues();
    doc->values()->SetValue(100000, "2.5");
    TMapPages &pages = *doc->pages();
    pages.Add();
    pages.Add(6300000, 7);
    TMapPage *page = pages.get_Page(0);
    page->values()->SetValue(TMapPage::PageName, "First");
    page->schema()->Add(100000, "Owner", ptString, "");
    page->values()->EnsureValues();
    // Layer 0 receives the objects, layer 1 is hidden and empty, and layer 2 has a name and a
    // field of its own but no objects. The second page gets no layers here.
    for (int i = 0; i < 3; ++i) page->AddLayer();
    page->get_Layer(1)->setVisible(false);
    page->get_Layer(2)->layerValues()->SetValue(TMapObjects::LayerName, "Roads");
    page->get_Layer(2)->layerSchema()->Add(100001, "Colour", ptColor, "");
    page->get_Layer(2)->layerValues()->EnsureValues();
    page->get_Layer(2)->layerValues()->SetValue(100001, "$FF00");
    TMapObjects *objects = page->get_Layer(0);
    for (std::int32_t type = 0; type < 4; ++type) {
        TMapObject *object = objects->get_MapObject(objects->Add(type));
        object->values()->SetValue(TMapObjects::Caption, kTypeNames[type]);
        fillObject(*object, type);
    }
    // The raster becomes library object 0 and the multi-state mark 1, the index the library mark
    // in layer 0 was given by fillObject.
    TMapObjects *library = doc->mapMarks();
    for (std::int32_t type : {TMapObject::Raster, TMapObject::MultiState})
        fillObject(*library->get_MapObject(library->Add(type)), 0);
    TMapMark *mark = doc->commMarks()->get_Items(doc->commMarks()->Add());
    mark->AddFigure(ftEllipse, 0, 0, 6, 6, 0, 0, 0, 0, 0, 0xFF, 1);
    // Two comm layers: a line of three nodes, the first bound where a map object lies, and
    // a device drawn with the comm mark, linked to the line's last node.
    TMapCommLevels *levels = page->commLevels();
    TMapComms *lines = levels->get_Layer(levels->Add());
    TMapComms *devices = levels->get_Layer(levels->Add());
    TMapComm *line = lines->get_CommObject(lines->Add());
    line->AddNode(30, 10);
    line->AddNode(120, 40);
    line->AddNode(200, -40);
    line->set_Color(0x0000FF);
    // The binding is looked up among the objects already on the page, so this has to come after
    // layer 0 is filled.
    line->get_Node(0)->FindBinding();
    TMapComm *device = devices->get_CommObject(devices->Add());
    device->set_MarkIndex(0);
    device->AddNode(200, -40);
    device->get_Node(0)->AddLink(0, 0, 2, 0);
    line->get_Node(2)->AddLink(1, 0, 0, 0);
    line->SaveState();
    MemoryStream out;
    doc->SaveToStream(out, 0);
    save(dir / "document" / "pages-layers-objects-marks.vmd", out.bytes());
    save(dir / "document" / "full_document.vmd", fullDocument());
    save(dir / "document" / "map_layers.vmd", mapLayers());
}

// Little-endian fields of a hand-made BMP file.
struct BmpBytes {
    std::string bytes;
    // The low byte goes first, and bits above the lower 16 are dropped. Each method returns the
    // object itself so that calls can be chained; a chain begun on a temporary has to be copied or
    // used up within the same statement.
    BmpBytes &u16(std::uint32_t v) { bytes += char(v & 0xFF); bytes += char(v >> 8 & 0xFF); return *this; }
    BmpBytes &u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    BmpBytes &raw(std::initializer_list<int> values) { for (int b : values) bytes += char(b); return *this; }
};

// A file with an info header of 40 bytes (12 for the core form), then `rest` (masks,
// palette and pixels), whose pixels start `pixelOffset` bytes into `rest`.
std::vector<std::uint8_t> bmpFile(std::uint32_t headerSize, std::int32_t width, std::int32_t height,
                                  int bpp, std::uint32_t compression, std::uint32_t colorsUsed,
                                  std::size_t pixelOffset, const std::string &rest)
{
    // `headerSize` has to be 12 or 40, since any other value is still followed by the 40-byte
    // layout. The core form keeps only 16 bits of width and height and ignores `compression` and
    // `colorsUsed`. `pixelOffset` must not exceed the size of `rest`, or the image size computed
    // from the two wraps round.
    BmpBytes info;
    info.u32(headerSize);
    if (headerSize == 12) {
        info.u16(std::uint32_t(width)).u16(std::uint32_t(height)).u16(1).u16(std::uint32_t(bpp));
    } else {
        // A negative height is stored in two's complement: -1 becomes 0xFFFFFFFF, the BMP sign for
        // rows that run from the top down.
        info.u32(std::uint32_t(width)).u32(std::uint32_t(height)).u16(1).u16(std::uint32_t(bpp));
        info.u32(compression).u32(std::uint32_t(rest.size() - pixelOffset)).u32(0).u32(0);
        info.u32(colorsUsed).u32(0);
    }
    BmpBytes file;
    // The file header is 14 bytes. For mono.bmp, `rest` is 8 palette bytes and 8 pixel bytes, so
    // the file size is 14 + 40 + 16 = 70 and the pixels start at 14 + 40 + 8 = 62.
    file.raw({'B', 'M'}).u32(std::uint32_t(14 + info.bytes.size() + rest.size())).u32(0);
    file.u32(std::uint32_t(14 + info.bytes.size() + pixelOffset));
    const std::string all = file.bytes + info.bytes + rest;
    return std::vector<std::uint8_t>(all.begin(), all.end());
}

// The first bitmap comes from the program's own writer; the others are built by hand to cover
// forms such as palettes, both run-length encodings, bit masks, the core header and top-down rows.
void writeBitmaps(const fs::path &dir)
{
    const fs::path bmp = dir / "bmp";
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(x * 50, y * 100, 30));
    const std::string written = gdi::WriteBmp(image);
    save(bmp / "rgb24.bmp", std::vector<std::uint8_t>(written.begin(), written.end()));

    // Two palette entries of 4 bytes put the pixels at offset 8. A row of 9 one-bit pixels needs 2
    // bytes and is padded to 4, as BMP rows are, so two rows take 8 bytes.
    const BmpBytes twoColours = BmpBytes().raw({0, 0, 0, 0, 255, 255, 255, 0});
    save(bmp / "mono.bmp", bmpFile(40, 9, 2, 1, 0, 2, 8,
                                   twoColours.bytes + BmpBytes().raw({0xA5, 0x80, 0, 0, 0x5A, 0, 0, 0}).bytes));
    // Shared by the rle4 and rle8 files: three entries of 4 bytes, hence 3 colours used and a
    // pixel offset of 12 in both calls.
    const BmpBytes palette16 = BmpBytes().raw({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0});
    save(bmp / "rle4.bmp", bmpFile(40, 6, 2, 4, 2, 3, 12,
                                   palette16.bytes + BmpBytes().raw({4, 0x12, 0, 0, 0, 3, 0x01, 0x20, 0, 0, 1}).bytes));
    save(bmp / "rle8.bmp", bmpFile(40, 4, 3, 8, 1, 3, 12,
                                   palette16.bytes + BmpBytes().raw({2, 1, 2, 2, 0, 0, 0, 2, 1, 0, 0, 4, 0, 1, 2, 0, 0, 0, 0, 1}).bytes));
    // With compression 3 the three channel masks stand where a palette would, 12 bytes before the
    // pixels. Two 16-bit pixels fill a row of 4 bytes, so no padding is needed.
    const BmpBytes masks565 = BmpBytes().u32(0xF800).u32(0x07E0).u32(0x001F);
    save(bmp / "bitfields16.bmp", bmpFile(40, 2, 2, 16, 3, 0, 12,
                                          masks565.bytes + BmpBytes().u16(0xF800).u16(0x07E0).u16(0x001F).u16(0xFFFF).bytes));
    // One 24-bit pixel takes 3 bytes; the fourth pads the row.
    save(bmp / "core24.bmp", bmpFile(12, 1, 1, 24, 0, 0, 0, BmpBytes().raw({1, 2, 3, 0}).bytes));
    save(bmp / "top-down32.bmp", bmpFile(40, 2, -1, 32, 0, 0, 0, BmpBytes().u32(0x00FF0000).u32(0x0000FF00).bytes));
}

} // namespace

// Exactly one argument is required; otherwise nothing is written and the exit code is 2. The
// writers share no objects and save to separate subfolders, so their order does not matter.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    writeParams(dir);
    writeMarks(dir);
    writeMapObjects(dir);
    writeBitmaps(dir);
    writeDocuments(dir);
    return 0;
}
