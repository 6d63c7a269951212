// Opening and saving the document file: round trips, the versions read, hand-built files,
// the load errors and damaged files that must leave an open document as it was.
#include "ByteFixture.h"
#include "DocTestSupport.h"
#include "tests/docmodel/DamagedDocument.h"
#include "tests/docmodel/FaultyStream.h"

#include "docmodel/Chunk.h"
#include "docmodel/LittleEndian.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObjects.h"
#include "platform/text/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

// ---- Hand-built chunks -------------------------------------------------------------------

Bytes definition(std::int32_t id, std::int32_t type, std::string_view name)
{
    // An entry is the id, the type number, one zero byte, the name and a closing zero. The order
    // of these calls is the byte order in the file, so moving one shifts every field after it.
    Fixture body;
    body.i32(id).i32(type).raw({0}).ztext(name).i32(0);
    return Fixture().chunk(chunktag::Param, body.bytes).bytes;
}

// An empty list still gives a framed chunk with no body; file() relies on that to write the marks
// with a schema that defines nothing.
Bytes schema(std::initializer_list<Bytes> definitions)
{
    return Fixture().chunk(chunktag::Params, concat(definitions)).bytes;
}

// A value record has no frame of its own, only the id and the text. What follows the id depends on
// the type that the schema gave it, so the schema chunk has to come before the values that use it.
Bytes stringValue(std::int32_t id, std::string_view text)
{
    return Fixture().i32(id).ztext(text).bytes;
}

// The records lie back to back inside one chunk. They may cover fewer ids than the schema defines:
// layer() defines LayerKey and LayerName but stores a value for the name alone.
Bytes values(std::initializer_list<Bytes> records)
{
    return Fixture().chunk(chunktag::ObjectParam, concat(records)).bytes;
}

// The two schemas differ only by their place: the objects' schema comes first, the layer's own
// second. The values chunk after them belongs to the second one, where id 1 is LayerName.
Bytes layer(std::int32_t visible, std::string_view name)
{
    Fixture body;
    body.i32(visible)
        .raw(schema({definition(0, 3, "ObjectKey")}))
        .raw(schema({definition(0, 3, "LayerKey"), definition(1, 3, "LayerName")}))
        .raw(values({stringValue(1, name)}));
    return Fixture().chunk(chunktag::Layer, body.bytes).bytes;
}

// A frame is a four-byte tag and a four-byte length, both little-endian, so this yields exactly 8
// bytes. HostileFrames counts on that size when it looks for the layer count from the end of a
// page.
Bytes emptyChunk(std::uint32_t tag)
{
    return Fixture().chunk(tag, {}).bytes;
}

// A page chunk; version 1 has no offsets.
Bytes page(int version, std::int32_t radius, std::string_view name, std::initializer_list<Bytes> layers)
{
    // The tests patch bytes by their place in this layout. In version 2 the body starts with
    // radius, 250 and two floats, 16 bytes in all, so after the 8-byte frame the schema's tag lies
    // at offset 24 and its length at 28.
    Fixture body;
    body.i32(radius).i32(250);
    if (version == 2) body.u32(le::fromFloat(1.5f)).u32(le::fromFloat(-2.25f));
    body.raw(schema({definition(1, 3, "PageName")})).raw(values({stringValue(1, name)}));
    // The layer count is a bare number in front of the layer chunks, not a chunk itself, so a
    // reader has to take exactly four bytes here before it looks for the next frame.
    body.i32(std::int32_t(layers.size())).raw(concat(layers)).raw(emptyChunk(chunktag::CommLevels));
    return Fixture().chunk(version == 2 ? chunktag::Page : chunktag::PageV1, body.bytes).bytes;
}

// Three four-byte fields make 12 bytes: the magic, the version and a reserved zero. The last one
// may be missing from a file, as HeaderErrors shows with a header cut to 8 bytes.
Bytes header(std::int32_t version)
{
    return Fixture().u32(docfile::Magic).i32(version).i32(0).bytes;
}

// A whole file up to the pages, then `tail`.
Bytes file(std::int32_t version, const Bytes &pages, const Bytes &tail = {})
{
    // The order of the parts is the file order: schema, values, a layer chunk, marks, comm levels,
    // then the pages. The record for id 100000 carries a 4 between its id and the number -7,
    // unlike the string record beside it. DocType and the GUID are left out on purpose of
    // Version2FileWithOldPageChunks, which expects them to be put back.
    return concat({header(version),
                   schema({definition(1, 3, "Map name"), definition(100000, 1, "Depth")}),
                   values({stringValue(1, "Hand made"), Fixture().i32(100000).i32(4).i32(-7).bytes}),
                   layer(1, "marks"), Fixture().chunk(chunktag::Marks, schema({})).bytes,
                   emptyChunk(chunktag::CommLevels),
                   pages, tail});
}

// The result comes from lastLoadError(), since LoadFromStream() returns 0 even when the open
// failed, as the out-of-memory test at the end expects.
int openBytes(TMapDocument &doc, const Bytes &bytes)
{
    MemoryStream stream(bytes);
    doc.LoadFromStream(stream, 0);
    return doc.lastLoadError();
}

// A document with a bit of everything the model holds.
TMapDocument *richDocument()
{
    // The caller gets the first reference and must release it; the tests do so by wrapping the
    // result in Owned.
    auto *doc = new TMapDocument;
    doc->values()->SetValue(TMapDocument::DocType, "Схема");
    doc->schema()->Add(100000, "Depth", ptFloat, "1,5");
    // A definition added to the schema after the document was made needs EnsureValues() before its
    // value is set. The same three steps, Add, EnsureValues, SetValue, are repeated for the page
    // and the layer below.
    doc->values()->EnsureValues();
    doc->values()->SetValue(100000, "2.5");
    TMapPages &pages = *doc->pages();
    pages.Add();
    // The second page gets a radius and step unlike those of the first, so a load that fell back
    // to defaults or mixed up the pages would be noticed.
    pages.Add(6300000, 7);
    TMapPage *p0 = pages.get_Page(0);
    p0->values()->SetValue(TMapPage::PageName, "Первая");
    p0->schema()->Add(100000, "Owner", ptString, "");
    p0->values()->EnsureValues();
    // 300 characters do not fit a length kept in one byte, so this value exercises a long text.
    p0->values()->SetValue(100000, std::string(300, 'x'));
    for (int i = 0; i < 3; ++i) p0->AddLayer();
    p0->get_Layer(1)->setVisible(false);
    p0->get_Layer(2)->layerValues()->SetValue(TMapObjects::LayerName, "Дороги");
    p0->get_Layer(2)->layerSchema()->Add(100001, "Colour", ptColor, "");
    p0->get_Layer(2)->layerValues()->EnsureValues();
    // The colour goes in as hexadecimal text and is read back as a decimal number: $FF00 is 255 *
    // 256 = 65280, which the round trip test expects.
    p0->get_Layer(2)->layerValues()->SetValue(100001, "$FF00");
    return doc;
}

// ---- Round trip --------------------------------------------------------------------------

TEST(DocumentFile, SaveOpenSaveGivesTheSameBytes)
{
    // The check has two halves: equal bytes prove that nothing stored was lost, and the
    // expectations after them cover what bytes cannot show, such as the links between the new
    // objects and their document, editor and marks.
    Owned<TMapDocument> doc(richDocument());
    const Bytes first = savedBytes(*doc);
    Owned<TMapDocument> copy(new TMapDocument);
    RecordingEditor editor;
    // The editor is attached before the load, because the test wants to see which page the open
    // itself tells it to show.
    copy->pages()->SetLayersEditor(&editor);
    ASSERT_EQ(openBytes(*copy, first), 0);
    EXPECT_EQ(savedBytes(*copy), first);
    EXPECT_EQ(guidOf(*copy), guidOf(*doc));

    TMapPages &pages = *copy->pages();
    ASSERT_EQ(pages.get_Count(), 2);
    EXPECT_EQ(pages.get_CurrentPage(), 0);
    ASSERT_FALSE(editor.calls.empty());
    // Only the last call counts: other pages may be shown while loading, but the editor must end
    // on the page that is current, page 0.
    EXPECT_EQ(editor.calls.back(), pages.get_Page(0));
    TMapPage *p0 = pages.get_Page(0);
    EXPECT_EQ(p0->document(), copy.p);
    EXPECT_EQ(p0->layersEditor(), &editor);
    EXPECT_EQ(p0->get_Layer(0)->document(), copy.p);
    // The page's comm levels have to point at the library marks of the document they were loaded
    // into; a link to another document's marks would leave the saved bytes the same.
    EXPECT_EQ(p0->commLevels()->get_CommMarks(), copy->commMarks());
    EXPECT_EQ(p0->values()->GetValue(TMapPage::PageName), "Первая");
    EXPECT_EQ(p0->currentLayerIndex(), 2); // the last layer read
    EXPECT_FALSE(p0->get_Layer(1)->Visible());
    EXPECT_EQ(p0->get_Layer(2)->name(), "Дороги");
    EXPECT_EQ(p0->get_Layer(2)->layerValues()->GetValue(100001), "65280");
    EXPECT_EQ(pages.get_Page(1)->radius(), 6300000);
    EXPECT_EQ(pages.get_Page(1)->discret(), 7);
    EXPECT_EQ(copy->values()->GetValue(TMapDocument::DocType), "Схема");
}

// An existing file with other content is put in place first, so the test covers replacing as well
// as creating. The listing of the directory then shows that the save leaves exactly one file
// behind.
TEST(DocumentFile, SaveToFileReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("map.vmd");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    Owned<TMapDocument> doc(richDocument());
    ASSERT_EQ(doc->SaveToFile(path), TMapDocument::SaveOk);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const Bytes want = savedBytes(*doc);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), want);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"map.vmd"}); // no temporary left

    // The directory "missing" does not exist, so the save must report that it cannot create the
    // file and must not make the directory or the file on the way.
    EXPECT_EQ(doc->SaveToFile(dir.filePath("missing/map.vmd")), TMapDocument::SaveCannotCreate);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/map.vmd")));
}

// ---- Versions and hand-built files -------------------------------------------------------

TEST(DocumentFile, Version2FileWithOldPageChunks)
{
    // One Pages chunk holds a version 1 page and a version 2 page, since the format of a page is
    // told by its own tag and not by the version in the file header.
    Owned<TMapDocument> doc(new TMapDocument);
    const Bytes pages = Fixture()
                            .chunk(chunktag::Pages, concat({page(1, 637103200, "old", {layer(1, "a"), layer(2, "b"), layer(0, "c")}),
                                                            page(2, 100, "new", {})}))
                            .bytes;
    // A chunk after the pages of a version-2 file is not script data: it is not read.
    ASSERT_EQ(openBytes(*doc, file(2, pages, emptyChunk(0x12345678))), 0);
    EXPECT_EQ(doc->values()->GetValue(TMapDocument::MapName), "Hand made");
    EXPECT_EQ(doc->values()->GetValue(100000), "-7");
    EXPECT_EQ(doc->values()->GetValue(TMapDocument::DocType), ""); // put back, empty
    // The file's schema defines only "Map name" and "Depth"; the standard definitions it lacks are
    // added on opening, and the page and layer schemas below are completed in the same way.
    EXPECT_EQ(doc->schema()->Find(TMapDocument::DocType)->get_Name(), "DocType");
    // A GUID in text form has 32 hex digits, 4 hyphens and 2 braces, 38 characters in all.
    EXPECT_EQ(guidOf(*doc).size(), 38u); // a file without one gets a new GUID
    ASSERT_EQ(doc->pages()->get_Count(), 2);

    TMapPage *p0 = doc->pages()->get_Page(0);
    // The old page format stores no offsets, so they must come out as zero and not as the bytes
    // that follow the first two numbers.
    EXPECT_EQ(p0->latOffset(), 0.0f);
    EXPECT_EQ(p0->lonOffset(), 0.0f);
    // 637103200 times pi is about 2001518733. Single-precision numbers of this size lie 128 apart,
    // and the nearest one is 2001518720, so the expected value includes that rounding.
    EXPECT_EQ(p0->halfCircumference(), 2001518720);
    EXPECT_EQ(p0->discret(), 250);
    EXPECT_EQ(p0->values()->GetValue(TMapPage::PageName), "old");
    EXPECT_EQ(p0->schema()->Find(TMapPage::AdjustmentX)->get_Name(), "Adjustment X");
    ASSERT_EQ(p0->get_LayerCount(), 3);
    EXPECT_EQ(p0->currentLayerIndex(), 2);
    EXPECT_TRUE(p0->get_Layer(0)->Visible());
    EXPECT_FALSE(p0->get_Layer(1)->Visible()); // only 1 means visible
    EXPECT_EQ(p0->get_Layer(2)->name(), "c");
    EXPECT_EQ(p0->get_Layer(2)->objectSchema()->Find(TMapObjects::Owner)->get_Name(), "Owner");

    TMapPage *p1 = doc->pages()->get_Page(1);
    EXPECT_EQ(p1->latOffset(), 1.5f);
    EXPECT_EQ(p1->lonOffset(), -2.25f);
    EXPECT_EQ(p1->radius(), 100); // a stored radius has no fall-back
    // A page without layers has no current layer, which is -1 and not 0.
    EXPECT_EQ(p1->currentLayerIndex(), -1);
    EXPECT_EQ(doc->pages()->get_CurrentPage(), 0);
}

// The extra chunk stands between the pages and the script data. A reader that took it for the
// script data, or stopped at it, would go wrong in a version 4 file.
TEST(DocumentFile, Version4SkipsTheExtraChunk)
{
    const Bytes pages = Fixture().chunk(chunktag::Pages, page(2, 637103200, "p", {layer(1, "l")})).bytes;
    const Bytes extra = Fixture().chunk(0x00150001, Fixture().i32(1).i32(2).bytes).bytes;
    const Bytes scriptData =
        Fixture().chunk(chunktag::ScriptData, Fixture().chunk(chunktag::Menus, Fixture().i32(0).bytes).bytes).bytes;
    Owned<TMapDocument> doc(new TMapDocument);
    ASSERT_EQ(openBytes(*doc, file(4, pages, concat({extra, scriptData}))), 0);
    EXPECT_EQ(doc->pages()->get_Count(), 1);
    EXPECT_EQ(doc->pages()->get_Page(0)->get_Layer(0)->name(), "l");
}

// Each case is opened over a document that already has a page, so a count of 0 shows that the old
// pages go even when the file brings none. None of these files is an error: a missing chunk means
// empty content.
TEST(DocumentFile, MissingAndEmptyChunks)
{
    struct Case {
        const char *what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"header only", header(3)},
        {"empty pages", file(3, emptyChunk(chunktag::Pages))},
        {"no pages", file(3, {})},
        {"pages of another tag", file(3, Fixture().chunk(0x00070002, page(2, 1, "x", {})).bytes)},
    };
    for (const Case &c : cases) {
        Owned<TMapDocument> doc(new TMapDocument);
        doc->pages()->Add();
        ASSERT_EQ(openBytes(*doc, c.bytes), 0) << c.what;
        EXPECT_EQ(doc->pages()->get_Count(), 0) << c.what;
        EXPECT_EQ(doc->pages()->get_CurrentPage(), -1) << c.what;
        // The standard definitions have to be there even for a file that is only a header and
        // holds no schema at all.
        EXPECT_EQ(doc->schema()->get_Count() >= 5, true) << c.what;
    }
}

// Only the tag is unknown; the frame's length is still right, so the reader can step over the body
// and find the next page. The unknown page keeps its place in the list with default values, which
// keeps the later page at index 1.
TEST(DocumentFile, PageChunkOfAnUnknownVersionLeavesADefaultPage)
{
    // The tag is stored little-endian, so its lowest byte, the version part, comes first in the
    // chunk. The stored radius of 100 must not show up in the page that opens; the default
    // 637103200 does.
    Bytes v3 = page(2, 100, "future", {});
    v3[0] = 3; // tag 0x00060003
    Owned<TMapDocument> doc(new TMapDocument);
    ASSERT_EQ(openBytes(*doc, file(3, Fixture().chunk(chunktag::Pages, concat({v3, page(2, 100, "next", {})})).bytes)), 0);
    ASSERT_EQ(doc->pages()->get_Count(), 2);
    EXPECT_EQ(doc->pages()->get_Page(0)->values()->GetValue(TMapPage::PageName), "New page");
    EXPECT_EQ(doc->pages()->get_Page(0)->radius(), 637103200);
    EXPECT_EQ(doc->pages()->get_Page(1)->values()->GetValue(TMapPage::PageName), "next");
}

TEST(DocumentFile, LibraryMarksWithoutAGuidGetOneOnOpening)
{
    // Three marks are saved and only the middle one is given a GUID. Opening must fill the two
    // empty ones with different GUIDs and leave the text "{kept}" alone, although it is not a real
    // GUID.
    Owned<TMapDocument> doc(new TMapDocument);
    TMapMarks &marks = *doc->commMarks();
    for (int i = 0; i < 3; ++i) marks.Add();
    marks.get_Items(1)->values()->SetValue(TMapMarks::kGuid, "{kept}");
    Owned<TMapDocument> copy(new TMapDocument);
    ASSERT_EQ(openBytes(*copy, savedBytes(*doc)), 0);
    TMapMarks &read = *copy->commMarks();
    ASSERT_EQ(read.get_Count(), 3);
    const std::string g0 = read.get_Items(0)->values()->GetValue(TMapMarks::kGuid);
    const std::string g2 = read.get_Items(2)->values()->GetValue(TMapMarks::kGuid);
    EXPECT_EQ(g0.size(), 38u);
    EXPECT_EQ(g2.size(), 38u);
    EXPECT_NE(g0, g2);
    EXPECT_EQ(read.get_Items(1)->values()->GetValue(TMapMarks::kGuid), "{kept}");
    EXPECT_EQ(read.schema()->Find(TMapMarks::kGuid)->get_Name(), "GUID");
}

// ---- Load errors and damaged files -------------------------------------------------------

// Opens `bytes` over a rich document and checks that nothing of it changed.
void expectRefusedAndUnchanged(const Bytes &bytes, int error, const std::string &what)
{
    Owned<TMapDocument> doc(richDocument());
    // Opening makes page 0 current, so page 1 is chosen here: a refused load that had already
    // begun to change the document would show as a moved current page.
    doc->pages()->set_CurrentPage(1);
    const Bytes before = savedBytes(*doc);
    TMapPage *page0 = doc->pages()->get_Page(0);
    EXPECT_EQ(openBytes(*doc, bytes), error) << what;
    EXPECT_EQ(savedBytes(*doc), before) << what;
    // The address is compared too, because a page rebuilt with the same content would save to the
    // same bytes while pointers held elsewhere would be stale.
    EXPECT_EQ(doc->pages()->get_Page(0), page0) << what;
    EXPECT_EQ(doc->pages()->get_CurrentPage(), 1) << what;
}

TEST(DocumentFile, HeaderErrors)
{
    // Error 2 covers whatever ends or differs before a version can be read, and error 3 a version
    // that was read but is not supported. The order matters: the magic is judged first.
    Bytes badMagic = file(3, {});
    badMagic[0] = 0x21;
    expectRefusedAndUnchanged(badMagic, 2, "bad magic");
    expectRefusedAndUnchanged({}, 2, "empty file");
    expectRefusedAndUnchanged({0x20, 0x64, 0x6D}, 2, "short magic");
    const Bytes h = header(3);
    // Six bytes hold the whole magic and only half of the version, so the version counts as
    // missing and not as a wrong number.
    expectRefusedAndUnchanged(Bytes(h.begin(), h.begin() + 6), 2, "no version");
    // The numbers lie on both sides of the range that the other tests open, 2 to 4, with zero and
    // a negative one added.
    for (int version : {1, 5, 0, -1})
        expectRefusedAndUnchanged(file(version, {}), 3, "version " + std::to_string(version));
    // The reserved word is never read: magic and version alone open an empty document.
    Owned<TMapDocument> doc(richDocument());
    EXPECT_EQ(openBytes(*doc, Bytes(h.begin(), h.begin() + 8)), 0);
    EXPECT_EQ(doc->pages()->get_Count(), 0);
    EXPECT_TRUE(doc->lastLoadDamage().empty());
}

TEST(DocumentFile, HostileFrames)
{
    // Each case spoils one number that a reader would use to move or to allocate: a length, a
    // count or the size of a body.
    const Bytes goodPage = page(2, 637103200, "p", {layer(1, "l")});
    auto pagesOf = [](const Bytes &body) { return Fixture().chunk(chunktag::Pages, body).bytes; };
    Bytes negativeLength = goodPage;
    // The length sits 4 bytes into the frame. Taken at its word, -8 would put the next chunk at 8
    // - 8 = 0 bytes further on, the same chunk again, and the reading would never end.
    le::putU32(negativeLength.data() + 4, std::uint32_t(-8));
    // This page has no layers, so it ends with the four-byte count and the 8-byte empty comm
    // levels chunk: the count starts 12 bytes before the end.
    Bytes hugeLayerCount = page(2, 637103200, "p", {});
    // The layer count follows the schema and values chunks; find it from the end.
    le::putU32(hugeLayerCount.data() + hugeLayerCount.size() - 12, 0x7FFFFFFF);
    Bytes childPastParent = goodPage;
    // 28 is the 8-byte frame of the page, the 16 bytes of radius, step and offsets, and the 4
    // bytes of the schema's tag. The new length runs past the page's end while the page's own
    // frame stays right.
    le::putU32(childPastParent.data() + 28, 0x7FFF); // the page schema's length
    // Four bytes of body, while a version 2 page needs 16 before its first chunk.
    Bytes shortBody = Fixture().chunk(chunktag::Page, Fixture().i32(1).bytes).bytes;

    // Damage inside a chunk is absorbed there: the file opens with what could be read, a
    // sound page after the damaged one included, and says what was skipped.
    const struct {
        const char *what;
        Bytes pages;
        std::vector<std::string> names; // of the pages that opened
        std::map<std::uint16_t, int> skipped;
    } cases[] = {
        // The bad page and the sound one after it, which cannot be found.
        {"page length -8 ends the list", pagesOf(concat({goodPage, negativeLength, goodPage})), {"p"},
         {{chunktag::kindOf(chunktag::Page), 2}}},
        {"layer count beyond the bytes", pagesOf(concat({hugeLayerCount, goodPage})), {"p"},
         {{chunktag::kindOf(chunktag::Page), 1}}},
        {"page body too short", pagesOf(concat({shortBody, goodPage})), {"p"}, {{chunktag::kindOf(chunktag::Page), 1}}},
        // The page keeps what it read before its schema; its values are gone, so its name
        // is the default one, and so are its layer and its comm layers.
        {"child past its parent", pagesOf(childPastParent), {"New page"},
         {{chunktag::kindOf(chunktag::Params), 1}, {chunktag::kindOf(chunktag::Layer), 1},
          {chunktag::kindOf(chunktag::CommLevels), 1}}},
    };
    for (const auto &c : cases) {
        // The file is opened over a document with two pages of its own; comparing the whole list
        // of names shows that none of them stays behind.
        Owned<TMapDocument> doc(richDocument());
        EXPECT_EQ(openBytes(*doc, file(3, c.pages)), 0) << c.what;
        std::vector<std::string> names;
        for (int i = 0; i < doc->pages()->get_Count(); ++i)
            names.push_back(doc->pages()->get_Page(i)->values()->GetValue(TMapPage::PageName));
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(doc->lastLoadDamage().skipped, c.skipped) << c.what;
    }
}

// What a document holds that a cut can take away, in file order: the captions of the
// objects of every layer, the colours of the comms and the names of the functions.
std::vector<std::string> contentOf(const TMapDocument &doc)
{
    // The order has to match the order of chunks in the file, because the cut test pairs this list
    // with a list of chunk ends by index. That holds for a file with a single page; with more, the
    // objects of the second page would follow the comms of the first.
    std::vector<std::string> content;
    for (int p = 0; p < doc.pages()->get_Count(); ++p) {
        TMapPage *page = doc.pages()->get_Page(p);
        for (int l = 0; l < page->get_LayerCount(); ++l)
            for (int i = 0; i < page->get_Layer(l)->get_Count(); ++i)
                content.push_back(page->get_Layer(l)->get_MapObject(i)->values()->GetValue(TMapObjects::Caption));
        for (int l = 0; l < page->commLevels()->get_Count(); ++l)
            for (int i = 0; i < page->commLevels()->get_Layer(l)->get_Count(); ++i)
                content.push_back(std::to_string(page->commLevels()->get_Layer(l)->get_CommObject(i)->get_Color()));
    }
    for (int i = 0; i < doc.scriptData()->Functions()->get_Count(); ++i)
        content.push_back(doc.scriptData()->Functions()->get_Items(i)->Name);
    return content;
}

TEST(DocumentFile, AFileCutShortOpensWithWhatLiesWhollyBeforeTheCut)
{
    // The source is a sound file with 6 objects, 6 comms and 6 functions, hence the 18 entries
    // checked below. The expected content for each cut is worked out from the positions of these
    // chunks in the bytes, not by the loader under test.
    const Bytes whole = damaged::nOfEach(6, true);
    Owned<TMapDocument> source(new TMapDocument);
    ASSERT_EQ(openBytes(*source, whole), 0);
    const std::vector<std::string> all = contentOf(*source);
    ASSERT_EQ(all.size(), 18u);
    // Where each element's chunk ends, in the order of contentOf().
    std::vector<size_t> ends;
    for (std::uint32_t tag : {chunktag::ObjectPolyline, chunktag::Comm, chunktag::Function})
        for (int i = 0; i < 6; ++i) {
            const size_t at = damaged::nthChunk(whole, tag, i);
            // An element ends after its 8 frame bytes and the length stored 4 bytes into the
            // frame: a chunk at 100 with length 20 ends at 128.
            ends.push_back(at + 8 + le::getU32(whole.data() + at + 4));
        }
    // The walk starts behind the header and hops from frame to frame without entering them, so the
    // list holds the places where a cut leaves only whole top-level chunks. The last entry is the
    // end of the file.
    std::vector<size_t> topLevelEnds{size_t(docfile::HeaderSize)};
    while (topLevelEnds.back() < whole.size())
        topLevelEnds.push_back(topLevelEnds.back() + 8 + le::getU32(whole.data() + topLevelEnds.back() + 4));

    std::vector<size_t> cuts;
    // A step of 5 drifts across four-byte fields: 8, 13, 18 and 23 leave the remainders 0, 1, 2
    // and 3 when divided by 4, so cuts fall at each position inside a field.
    for (size_t n = 8; n < whole.size(); n += 5) cuts.push_back(n);
    // The step can jump over the exact chunk ends, so they are added by hand. The last one is left
    // out, since a cut there would be the whole file.
    cuts.insert(cuts.end(), topLevelEnds.begin(), topLevelEnds.end() - 1);
    for (size_t n : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(n) + " of " + std::to_string(whole.size()));
        Owned<TMapDocument> doc(richDocument());
        // This function is a marker: it stays only if the load did not touch the script data, and
        // the expected list takes it up in just that case.
        doc->scriptData()->Functions()->Add("Old");
        ASSERT_EQ(openBytes(*doc, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n))), 0);
        // An element counts as opened only if its chunk ends at or before the cut; one that lost
        // even its last byte must be missing.
        std::vector<std::string> before;
        for (size_t i = 0; i < all.size(); ++i)
            if (ends[i] <= n) before.push_back(all[i]);
        // A file that ends between two top-level chunks is whole, with the later chunks
        // missing; without the script data's chunk, the script data stays as it was.
        const bool atAChunkEnd = n <= size_t(docfile::HeaderSize) ||
                                 std::find(topLevelEnds.begin(), topLevelEnds.end(), n) != topLevelEnds.end();
        // A cut inside the reserved word, from 8 to 12 bytes, also counts as a chunk end, because
        // that word is not needed. "Old" goes last, as functions come last in contentOf().
        if (atAChunkEnd) before.push_back("Old");
        EXPECT_EQ(contentOf(*doc), before);
        EXPECT_EQ(doc->lastLoadDamage().cut, !atAChunkEnd);
        // Saved, it opens again as it was shown, sound.
        const Bytes saved = savedBytes(*doc);
        // The damage describes one load and is not part of the document: the part that was read
        // must save as a sound file, and saving that a second time must change nothing.
        Owned<TMapDocument> again(new TMapDocument);
        ASSERT_EQ(openBytes(*again, saved), 0);
        EXPECT_TRUE(again->lastLoadDamage().empty());
        EXPECT_EQ(contentOf(*again), before);
        EXPECT_EQ(savedBytes(*again), saved);
    }
    // Shorter than magic and version, the header is not known to be ours.
    for (size_t n : {0, 3, 7}) expectRefusedAndUnchanged(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n)), 2, "header cut");
}

TEST(DocumentFile, WhatACutTakesIsCounted)
{
    const Bytes whole = damaged::nOfEach(6, true);
    auto cutInside = [&](std::uint32_t tag, int n) {
        // 12 bytes past the start of the chunk is behind its 8-byte frame and 4 bytes into its
        // body, so the tag and length can be read but the body is incomplete.
        const size_t at = damaged::nthChunk(whole, tag, n);
        return Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(at + 12));
    };
    const struct {
        const char *what;
        Bytes bytes;
        // Of six functions, a cut inside number 1 loses numbers 1 to 5, so 5 are counted; a cut
        // right before number 4 loses 4 and 5, so 2. Objects and comms give 1, the one that was
        // cut.
        std::map<std::uint16_t, int> skipped;
    } cases[] = {
        // The object the cut runs through; what follows it has no count in the file.
        {"inside object 2", cutInside(chunktag::ObjectPolyline, 2), {{chunktag::kindOf(chunktag::ObjectPolyline), 1}}},
        {"inside comm 4", cutInside(chunktag::Comm, 4), {{chunktag::kindOf(chunktag::Comm), 1}}},
        // The function list stores its count: the functions after the cut are counted too.
        {"inside function 1", cutInside(chunktag::Function, 1), {{chunktag::kindOf(chunktag::Function), 5}}},
        {"between functions 3 and 4", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(damaged::nthChunk(whole, chunktag::Function, 4))),
         {{chunktag::kindOf(chunktag::Function), 2}}},
        {"pages length past the file", concat({file(3, {}), Fixture().u32(chunktag::Pages).i32(1000).bytes}), {}},
        {"a few bytes where the script data begins", concat({file(3, {}), Bytes{1, 2, 3}}), {}},
    };
    for (const auto &c : cases) {
        Owned<TMapDocument> doc(new TMapDocument);
        RecordedMessages messages;
        EXPECT_EQ(openBytes(*doc, c.bytes), 0) << c.what;
        EXPECT_TRUE(doc->lastLoadDamage().cut) << c.what;
        EXPECT_EQ(doc->lastLoadDamage().skipped, c.skipped) << c.what;
    }
    // The message is checked on damage records filled in by hand, apart from any file. With no
    // counts it is one line; a count adds a second line naming the kind.
    LoadDamage cut;
    cut.cut = true;
    // The message is kept in code page 1251 while the literals here are UTF-8, so one side has to
    // be converted before they are compared.
    EXPECT_EQ(cp1251::toUtf8(LoadDamageMessage(cut)), "Файл обрезан: открыто то, что лежит в нём до места обрыва.");
    cut.skipped[chunktag::kindOf(chunktag::ObjectPolyline)] = 1;
    EXPECT_EQ(cp1251::toUtf8(LoadDamageMessage(cut)),
              "Файл обрезан: открыто то, что лежит в нём до места обрыва.\nПропущено — объекты карты: 1.");
}

TEST(DocumentFile, AListEndedByABadFrameCountsEveryElementItHeld)
{
    const Bytes sixty = damaged::nOfEach(60, true);
    const Bytes five = damaged::nOfEach(5, true);
    // The n-th chunk of each tag given a length that runs past its parent.
    auto badLengths = [](Bytes bytes, std::initializer_list<std::pair<std::uint32_t, int>> chunks) {
        // The positions are all found before the first length is overwritten, so that each search
        // runs over intact frames. Overwriting one at a time would make the second search meet a
        // length that leads nowhere.
        std::vector<size_t> at;
        for (const auto &[tag, n] : chunks) at.push_back(damaged::nthChunk(bytes, tag, n));
        for (size_t a : at) le::putU32(bytes.data() + a + 4, 0x7FFFFFFF);
        return bytes;
    };
    const std::uint16_t objects = chunktag::kindOf(chunktag::ObjectPolyline);
    const std::uint16_t comms = chunktag::kindOf(chunktag::Comm);
    const std::uint16_t functions = chunktag::kindOf(chunktag::Function);
    const struct {
        const char *what;
        Bytes bytes;
        std::map<std::uint16_t, int> skipped;
        // The captions, comms and functions that opened, added up: with object 1 of 60 spoiled
        // only object 0 opens, so 1 + 60 + 60 = 121, and 59 are counted as skipped.
        size_t opened; // elements of contentOf()
    } cases[] = {
        {"object 1 of 60", badLengths(sixty, {{chunktag::ObjectPolyline, 1}}), {{objects, 59}}, 1 + 60 + 60},
        {"the last object", badLengths(sixty, {{chunktag::ObjectPolyline, 59}}), {{objects, 1}}, 59 + 60 + 60},
        {"comm 0 of 5", badLengths(five, {{chunktag::Comm, 0}}), {{comms, 5}}, 5 + 0 + 5},
        {"function 2 of 5", badLengths(five, {{chunktag::Function, 2}}), {{functions, 3}}, 5 + 5 + 2},
        // The stored count of the function list counts what no row of frames shows.
        {"functions 1 and 4", badLengths(five, {{chunktag::Function, 1}, {chunktag::Function, 4}}), {{functions, 4}},
         5 + 5 + 1},
    };
    for (const auto &c : cases) {
        Owned<TMapDocument> doc(new TMapDocument);
        EXPECT_EQ(openBytes(*doc, c.bytes), 0) << c.what;
        // A bad length inside a list is damage and not a cut, even though 0x7FFFFFFF reaches far
        // past the end of the file: the enclosing chunks are complete. The two states have
        // different messages.
        EXPECT_FALSE(doc->lastLoadDamage().cut) << c.what;
        EXPECT_EQ(doc->lastLoadDamage().skipped, c.skipped) << c.what;
        EXPECT_EQ(contentOf(*doc).size(), c.opened) << c.what;
    }
    EXPECT_EQ(cp1251::toUtf8(LoadDamageMessage(LoadDamage{{{objects, 59}}})),
              "Файл повреждён: открыто то, что удалось прочитать.\nПропущено — объекты карты: 59.");
}

TEST(DocumentFile, RandomDamageNeverCrashesAndKeepsTheDocumentOnRefusal)
{
    Owned<TMapDocument> source(richDocument());
    const Bytes whole = savedBytes(*source);
    // The seed is a constant and the generator's sequence is set by the C++ standard, so a failing
    // round can be repeated; its number is printed with each failed check.
    std::mt19937 random(20261221);
    for (int round = 0; round < 400; ++round) {
        Bytes damaged = whole;
        // One to four bytes are changed per round. A new value may happen to equal the old one, so
        // a round can also leave the file sound.
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i) {
            // Positions start behind the header, so magic and version stay right and the damage
            // reaches the chunks instead of being turned away at the first check.
            const size_t at = docfile::HeaderSize + random() % (damaged.size() - docfile::HeaderSize);
            damaged[at] = std::uint8_t(random());
        }
        Owned<TMapDocument> doc(richDocument());
        const Bytes before = savedBytes(*doc);
        const int error = openBytes(*doc, damaged);
        if (error != 0) {
            // Either outcome is allowed, but each has its rule: a refusal changes nothing, and an
            // accepted file gives a document that is sound once saved.
            EXPECT_EQ(savedBytes(*doc), before) << round;
        } else {
            // What was read saves and reads again to the same bytes.
            const Bytes again = savedBytes(*doc);
            Owned<TMapDocument> copy(new TMapDocument);
            EXPECT_EQ(openBytes(*copy, again), 0) << round;
            EXPECT_TRUE(copy->lastLoadDamage().empty()) << round;
            EXPECT_EQ(savedBytes(*copy), again) << round;
        }
    }
}

TEST(DocumentFile, OneDamagedObjectCommAndFunctionOpenWithEverythingElse)
{
    const Bytes bytes = damaged::middleOnesDamaged();
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.vmd");
    {
        // The inner block closes the file, which writes out its buffer; without it Open() could
        // find the file still empty.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    }
    Owned<TMapDocument> back(new TMapDocument);
    RecordedMessages messages;
    // Open() is used here and not LoadFromStream(), because the test also checks the message shown
    // to the user.
    ASSERT_EQ(back->Open(path), TMapDocument::LoadOk);
    ASSERT_EQ(back->pages()->get_Count(), 1);
    TMapPage *read = back->pages()->get_Page(0);
    ASSERT_EQ(read->get_LayerCount(), 1);
    TMapObjects *objects = read->get_Layer(0);
    ASSERT_EQ(objects->get_Count(), 2);
    // Only the middle one of three is spoiled in each list, so the neighbours are told apart by
    // their values: x is 0 and 200, the colours are 0x100 and 0x102, the names F0 and F2. The ones
    // after the damage move up to index 1.
    EXPECT_EQ(objects->get_MapObject(0)->x(), 0);
    EXPECT_EQ(objects->get_MapObject(1)->x(), 200);
    TMapComms *readComms = read->commLevels()->get_Layer(0);
    ASSERT_EQ(readComms->get_Count(), 2);
    EXPECT_EQ(readComms->get_CommObject(0)->get_Color(), 0x100u);
    EXPECT_EQ(readComms->get_CommObject(1)->get_Color(), 0x102u);
    TMapFunctions *functions = back->scriptData()->Functions();
    ASSERT_EQ(functions->get_Count(), 2);
    EXPECT_EQ(functions->get_Items(0)->Name, "F0");
    EXPECT_EQ(functions->get_Items(1)->Name, "F2");
    EXPECT_EQ(back->lastLoadDamage().skipped,
              (std::map<std::uint16_t, int>{{chunktag::kindOf(chunktag::ObjectPolyline), 1},
                                            {chunktag::kindOf(chunktag::Comm), 1},
                                            {chunktag::kindOf(chunktag::Function), 1}}));
    // Three kinds of damage give one message that covers them all, not one message for each.
    EXPECT_EQ(messages.texts, std::vector<std::string>{cp1251::fromUtf8(damaged::kMiddleOnesMessage)});
    // What was read saves whole and opens again without damage.
    const Bytes again = savedBytes(*back);
    Owned<TMapDocument> copy(new TMapDocument);
    EXPECT_EQ(openBytes(*copy, again), 0);
    EXPECT_TRUE(copy->lastLoadDamage().empty());
    EXPECT_EQ(savedBytes(*copy), again);
}

// A file of several megabytes is read through a window that moves along it: opened from
// the file it gives what the same bytes give from memory, sound or damaged, with chunks,
// fields and a long text lying across the window's edges.
TEST(DocumentFile, ALargeFileOpensAsItsBytesDoInMemory)
{
    Owned<TMapDocument> doc(new TMapDocument);
    TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
    for (int i = 0; i < 24000; ++i) {
        TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
        // The vertex count runs from 10 to 16, so the chunks differ in size and the window's edges
        // fall at different places inside them.
        for (int v = 0; v < 10 + i % 7; ++v) line->AddTop(i * 3 + v, i - v * 5);
        // This hits i = 2500, 7500, 12500, 17500 and 22500, five captions of 202500 to 222500
        // characters.
        if (i % 5000 == 2500) line->values()->SetValue(TMapObjects::Caption, std::string(200000 + i, char('a' + i % 26)));
    }
    const Bytes sound = savedBytes(*doc);
    // The test means little if the file is small enough to be read in one piece, so its size is
    // required to be above 4 MiB.
    ASSERT_GT(sound.size(), size_t(4) << 20);
    // The vertex count of a polyline beyond the first two megabytes made far too large.
    Bytes damaged = sound;
    // The tag 0x00040002 as it lies in the file, lowest byte first. The search starts at 2 MiB, so
    // the damage is met well after the start of the reading.
    const unsigned char tag[4] = {0x02, 0x00, 0x04, 0x00};
    const auto at = std::search(damaged.begin() + (2 << 20), damaged.end(), tag, tag + 4);
    ASSERT_NE(at, damaged.end());
    // The frame takes 8 bytes and the count is 40 bytes into the body. The chunk's length is left
    // alone, so only the count disagrees with the bytes there are.
    le::putU32(&*at + 8 + 40, 0x7FFFFFFF);

    QTemporaryDir dir;
    // The cast gives both pointers the same type, which the braced list needs to be deduced;
    // &damaged alone would be a pointer to a non-const object.
    for (const Bytes *bytes : {&sound, static_cast<const Bytes *>(&damaged)}) {
        SCOPED_TRACE(bytes == &sound ? "sound" : "damaged");
        const QString path = dir.filePath("large.vmd");
        {
            QFile f(path);
            // Both rounds write to the same path, so the second has to start from an empty file.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(reinterpret_cast<const char *>(bytes->data()), qint64(bytes->size()));
        }
        Owned<TMapDocument> fromFile(new TMapDocument);
        RecordedMessages messages;
        ASSERT_EQ(fromFile->Open(path), TMapDocument::LoadOk);
        Owned<TMapDocument> fromMemory(new TMapDocument);
        ASSERT_EQ(openBytes(*fromMemory, *bytes), 0);
        EXPECT_EQ(fromFile->lastLoadDamage().skipped, fromMemory->lastLoadDamage().skipped);
        EXPECT_EQ(fromFile->lastLoadDamage().empty(), bytes == &sound);
        // Reading from the file and reading from memory have to agree for the damaged bytes as
        // well, where there is no known result to compare with other than the other way of
        // reading.
        EXPECT_EQ(savedBytes(*fromFile), savedBytes(*fromMemory));
        if (bytes == &sound) {
            EXPECT_EQ(savedBytes(*fromFile), sound);
        }
    }
}

TEST(DocumentFile, ARasterWhoseGeometryDoesNotMatchIsDroppedAlone)
{
    // Three rasters are told apart by x, which is 0, 10 and 20. After the middle one is dropped,
    // the raster at index 1 must have x = 20, the third one.
    Owned<TMapDocument> doc(new TMapDocument);
    TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
    for (int i = 0; i < 3; ++i) {
        TMapObject *raster = layer->get_MapObject(layer->Add(TMapObject::Raster));
        raster->AllocRaster(33, 2);
        raster->SetPosition(i * 10, 0);
    }
    Bytes bytes = savedBytes(*doc);
    const size_t second = damaged::nthChunk(bytes, chunktag::ObjectRaster, 1);
    // The frame is 8 bytes and the row size is 20 bytes into the body. A row of 33 pixels fills
    // one 32-bit word and one bit of the next, so 1 contradicts the width while the chunk's frame
    // stays right.
    le::putU32(bytes.data() + second + 8 + 20, 1); // words per row: 33 pixels need 2
    Owned<TMapDocument> back(new TMapDocument);
    ASSERT_EQ(openBytes(*back, bytes), 0);
    TMapObjects *read = back->pages()->get_Page(0)->get_Layer(0);
    ASSERT_EQ(read->get_Count(), 2);
    EXPECT_EQ(read->get_MapObject(1)->x(), 20);
    EXPECT_EQ(back->lastLoadDamage().count(chunktag::kindOf(chunktag::ObjectRaster)), 1);
}

TEST(DocumentFile, OpenShowsTheLoadErrors)
{
    QTemporaryDir dir;
    // It writes the file and returns its path, so the table below creates its files while it is
    // being built. The local QFile closes on return, before any case is opened.
    auto write = [&](const char *name, const Bytes &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        return dir.filePath(name);
    };
    Bytes badMagic = header(3);
    badMagic[3] = 0;
    const Bytes goodHeader = header(3);
    // One byte of the reserved word is missing, 11 bytes in all. The case "short.vmd" expects this
    // to open without an error or a message.
    const Bytes cut(goodHeader.begin(), goodHeader.end() - 1);
    const struct {
        QString path;
        int error;
        // A null message means that nothing may be shown. Error 0 can still come with a message,
        // for files that open in part.
        const char *message;
    } cases[] = {
        {dir.filePath("missing.vmd"), 1, "Ошибка открытия файла"},
        {dir.path(), 1, "Ошибка открытия файла"},
        {write("magic.vmd", badMagic), 2, "Неизвестный формат файла"},
        {write("v5.vmd", header(5)), 3, "Неподдерживаемая версия файла"},
        {write("cut.vmd", concat({goodHeader, Fixture().u32(chunktag::Params).i32(100).bytes})), 0,
         "Файл обрезан: открыто то, что лежит в нём до места обрыва."},
        {write("picture.vmd", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}), 2,
         "Неизвестный формат файла"},
        {write("short.vmd", cut), 0, nullptr},
        {write("good.vmd", header(3)), 0, nullptr},
        {write("damaged.vmd", file(3, Fixture().chunk(chunktag::Pages, Fixture().chunk(chunktag::Page, Fixture().i32(1).bytes).bytes).bytes)),
         0, "Файл повреждён: открыто то, что удалось прочитать.\nПропущено — страницы: 1."},
    };
    for (const auto &c : cases) {
        Owned<TMapDocument> doc(new TMapDocument);
        RecordedMessages messages;
        EXPECT_EQ(doc->Open(c.path), c.error) << c.path.toStdString();
        EXPECT_EQ(doc->lastLoadError(), c.error);
        if (c.message) {
            // The whole list is compared, so a message shown twice fails as well as a wrong one.
            EXPECT_EQ(messages.texts, std::vector<std::string>{cp1251::fromUtf8(c.message)});
        } else {
            EXPECT_TRUE(messages.texts.empty());
        }
        // The switch silences the message only: the second open must return the same code. It is
        // global, so it is set back to 1 at the end of each round; otherwise the next case would
        // see no message.
        ShowLoadErrors = 0;
        messages.texts.clear();
        EXPECT_EQ(doc->Open(c.path), c.error);
        EXPECT_TRUE(messages.texts.empty());
        ShowLoadErrors = 1;
    }
}

} // namespace

// An open that runs out of memory part way, wherever that happens, leaves the document as
// it was (its bytes, revision, pages object and current page) and counts as a file that
// cannot be read; the same file opens afterwards as it does at once.
TEST(DocumentFile, RunningOutOfMemoryInTheMiddleOfAnOpenLeavesTheDocumentAsItWas)
{
    // The two files differ in size, 3 of each element against 40, so a partly replaced document
    // cannot be mistaken for the old one.
    const damaged::Bytes current = damaged::nOfEach(3, true);
    const damaged::Bytes next = damaged::nOfEach(40);
    struct Case {
        const char *name;
        // Counted in bytes from the start of the file. The cases go from the first chunk to the
        // last byte, so memory runs out early, in each of the three lists and when almost
        // everything has been read.
        std::int64_t at; // where memory runs out
    };
    const Case cases[] = {
        {"in the document's schema", docfile::HeaderSize + 12},
        {"in the middle of the objects", std::int64_t(damaged::nthChunk(next, chunktag::ObjectPolyline, 20))},
        {"in the comms", std::int64_t(damaged::nthChunk(next, chunktag::Comm, 30))},
        {"in the script data", std::int64_t(damaged::nthChunk(next, chunktag::Function, 10))},
        {"at the last byte", std::int64_t(next.size()) - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Owned<TMapDocument> doc(new TMapDocument);
        MemoryStream in(current);
        // The document starts out loaded and not empty, since an untouched empty document would
        // prove little.
        doc->LoadFromStream(in, 0);
        ASSERT_EQ(doc->lastLoadError(), TMapDocument::LoadOk);
        // The address of the pages object, the revision and the bytes are noted before the failing
        // load. The address tells whether the object was swapped for another, which the bytes
        // would not reveal.
        const TMapPages *pages = doc->pages();
        const std::uint64_t revision = doc->revision();
        const damaged::Bytes before = savedBytes(*doc);

        // Only the third setting gets a position; the first two stay at -1.
        FaultyStream faulty(next, {-1, -1, c.at});
        EXPECT_EQ(doc->LoadFromStream(faulty, 0), 0);
        EXPECT_EQ(doc->lastLoadError(), TMapDocument::LoadOpenFailed);
        EXPECT_EQ(LoadErrorMessage(doc->lastLoadError()), cp1251::fromUtf8("Ошибка открытия файла"));
        // A failed open must not leave a record of partial damage, since nothing of the file was
        // taken over.
        EXPECT_TRUE(doc->lastLoadDamage().empty());
        EXPECT_EQ(doc->revision(), revision);
        EXPECT_EQ(doc->pages(), pages);
        EXPECT_EQ(doc->pages()->get_CurrentPage(), 0);
        EXPECT_EQ(savedBytes(*doc), before);

        // The same document is used again, so leftovers of the failed attempt would show up as a
        // different size or count than in a fresh document that opens the file once.
        MemoryStream again(next);
        doc->LoadFromStream(again, 0);
        EXPECT_EQ(doc->lastLoadError(), TMapDocument::LoadOk);
        Owned<TMapDocument> fresh(new TMapDocument);
        MemoryStream once(next);
        fresh->LoadFromStream(once, 0);
        EXPECT_EQ(savedBytes(*doc).size(), savedBytes(*fresh).size());
        EXPECT_EQ(doc->scriptData()->Functions()->get_Count(), 40);
        EXPECT_EQ(doc->pages()->get_Page(0)->get_Layer(0)->get_Count(), 40);
    }
}
