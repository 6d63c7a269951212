// A long layer, and a document of many pages, are read on several threads: they must open
// with the same objects and pages in the same order, the same slots, values and library
// links, and the same damage counts as when one thread reads them, from memory and from a
// file, whole, damaged in the middle and cut short.
#include "DamagedDocument.h"
#include "FaultyStream.h"
#include "ObjectFixture.h"

#include "docmodel/DocMessages.h"
#include "docmodel/ParallelRead.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using damaged::Bytes;

constexpr int kObjects = 3000;
constexpr int kPages = 40;

// Objects of all four types with vertices, pictures, states, library marks and values,
// behind a library of a raster mark and a multi-state mark.
Bytes layerFile()
{
    ComPtr<TMapDocument> doc = ComPtr<TMapDocument>::adopt(new TMapDocument);
    doc->mapMarks()->get_MapObject(doc->mapMarks()->Add(TMapObject::Raster))->AllocRaster(7, 5);
    addState(doc->mapMarks()->get_MapObject(doc->mapMarks()->Add(TMapObject::MultiState))->stateMarks(), 4, 6);
    TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
    EXPECT_EQ(layer->AddUserParam("Depth", ptInteger), 1);
    const std::int32_t depth = layer->objectSchema()->get_Items(layer->objectSchema()->IndexOfName("Depth"))->id();
    for (int i = 0; i < kObjects; ++i) {
        TMapObject *o = layer->get_MapObject(layer->Add(i % 4));
        switch (o->type()) {
        case TMapObject::Raster:
            o->AllocRaster(3 + i % 5, 2);
            o->SetPixel(i % 3, 1, true);
            o->SetPosition(i, -i);
            break;
        case TMapObject::Polyline:
            for (int v = 0; v <= i % 13; ++v) o->AddTop(i + v * 7, v - i); // some above ten
            break;
        case TMapObject::LibraryMark:
            o->set_MarkIndex(i % 3 - 1);
            o->set_Color(0x01000000u * std::uint32_t(i % 2) + std::uint32_t(i));
            o->SetPosition(-i, i);
            break;
        case TMapObject::MultiState:
            for (int s = 0; s < i % 3; ++s) addState(o->stateMarks(), 2 + s, 3 + s);
            o->set_Color(0x01000000u);
            break;
        }
        o->values()->SetValue(TMapObjects::Caption, "object " + std::to_string(i));
        o->values()->SetValue(depth, std::to_string(i * 3));
    }
    MemoryStream out;
    EXPECT_GT(doc->SaveToStream(out, 0), 0);
    return out.bytes();
}

const Bytes &whole()
{
    static const Bytes file = layerFile();
    return file;
}

// What a document opened of the layer, object by object.
struct Opened {
    int error = -1;
    std::vector<Bytes> objects; // each object's chunk as it writes it
    std::vector<int> slotNumbers;
    std::vector<bool> linked; // a library mark's prototype is its document's library object
    LoadDamage damage;
};

enum class Source { Memory, File };

// Opens the file with lists of at least `minChildren` objects read in parts.
ComPtr<TMapDocument> openDocument(const Bytes &file, size_t minChildren, Source source)
{
    const size_t before = parallelread::minChildren();
    parallelread::setMinChildren(minChildren);
    ComPtr<TMapDocument> doc = ComPtr<TMapDocument>::adopt(new TMapDocument);
    if (source == Source::Memory) {
        MemoryStream in(file);
        doc->LoadFromStream(in, 0);
    } else {
        QTemporaryDir dir;
        const QString path = dir.filePath("layer.vmd");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char *>(file.data()), qint64(file.size()));
        out.close();
        const std::uint8_t shown = std::exchange(ShowLoadErrors, 0);
        doc->Open(path);
        ShowLoadErrors = shown;
    }
    parallelread::setMinChildren(before);
    return doc;
}

// Reads the stream with lists of at least `minChildren` objects read in parts.
ComPtr<TMapDocument> readDocument(ByteStream &in, size_t minChildren)
{
    const size_t before = parallelread::minChildren();
    parallelread::setMinChildren(minChildren);
    ComPtr<TMapDocument> doc = ComPtr<TMapDocument>::adopt(new TMapDocument);
    doc->LoadFromStream(in, 0);
    parallelread::setMinChildren(before);
    return doc;
}

Opened describe(const ComPtr<TMapDocument> &doc);

Opened open(const Bytes &file, size_t minChildren, Source source)
{
    return describe(openDocument(file, minChildren, source));
}

Opened describe(const ComPtr<TMapDocument> &doc)
{
    Opened opened;
    opened.error = doc->lastLoadError();
    opened.damage = doc->lastLoadDamage();
    if (doc->pages()->get_Count() == 0 || doc->pages()->get_Page(0)->get_LayerCount() == 0) return opened;
    const TMapObjects *layer = doc->pages()->get_Page(0)->get_Layer(0);
    for (int i = 0; i < layer->get_Count(); ++i) {
        const TMapObject *o = layer->get_MapObject(i);
        MemoryStream out;
        EXPECT_GT(o->WriteChunk(out, 0), 0);
        opened.objects.push_back(out.bytes());
        opened.slotNumbers.push_back(o->slot());
        if (o->type() == TMapObject::LibraryMark)
            opened.linked.push_back(o->prototype() == doc->mapMarks()->get_MapObject(o->markIndex()));
    }
    return opened;
}

void expectSameDamage(const LoadDamage &parts, const LoadDamage &oneThread)
{
    EXPECT_EQ(parts.skipped, oneThread.skipped);
    EXPECT_EQ(parts.cut, oneThread.cut);
}

void expectSame(const Opened &parts, const Opened &oneThread)
{
    EXPECT_EQ(parts.error, oneThread.error);
    ASSERT_EQ(parts.objects.size(), oneThread.objects.size());
    for (size_t i = 0; i < parts.objects.size(); ++i) {
        EXPECT_EQ(parts.objects[i], oneThread.objects[i]) << "object " << i;
        EXPECT_EQ(parts.slotNumbers[i], int(i)) << "object " << i;
    }
    EXPECT_EQ(parts.linked, oneThread.linked);
    expectSameDamage(parts.damage, oneThread.damage);
}

// Pages with user properties and layers of a few objects each.
Bytes pagesFile(int pages)
{
    ComPtr<TMapDocument> doc = ComPtr<TMapDocument>::adopt(new TMapDocument);
    for (int p = 0; p < pages; ++p) {
        TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
        page->values()->SetValue(TMapPage::PageName, "page " + std::to_string(p));
        for (int l = 0; l < p % 3 + 1; ++l) {
            TMapObjects *layer = page->get_Layer(page->AddLayer());
            layer->layerValues()->SetValue(TMapObjects::LayerName, "layer " + std::to_string(p) + "." + std::to_string(l));
            for (int i = 0; i < 4; ++i) layer->get_MapObject(layer->Add(i))->SetPosition(p, i);
        }
    }
    MemoryStream out;
    EXPECT_GT(doc->SaveToStream(out, 0), 0);
    return out.bytes();
}

Bytes saved(const TMapDocument &doc)
{
    MemoryStream out;
    EXPECT_GT(doc.SaveToStream(out, 0), 0);
    return out.bytes();
}

} // namespace

TEST(LayerParts, ReadsAsOneThreadReads)
{
    if (parallelread::threads() < 2) GTEST_SKIP() << "one thread only";
    const std::uint32_t polyline = chunktag::ObjectPolyline;
    const std::uint16_t polylineKind = chunktag::kindOf(polyline);
    struct Case {
        const char *name;
        std::function<void(Bytes &)> damage;
        std::function<void(const Opened &)> expect; // what the damage shows, read either way
    };
    const Case cases[] = {
        {"whole", [](Bytes &) {},
         [](const Opened &o) {
             EXPECT_EQ(o.objects.size(), size_t(kObjects));
             EXPECT_TRUE(o.damage.empty());
         }},
        {"an object's body damaged in the middle",
         [&](Bytes &b) { damaged::garble(b, damaged::nthChunk(b, polyline, kObjects / 8)); },
         [&](const Opened &o) {
             EXPECT_EQ(o.objects.size(), size_t(kObjects - 1));
             EXPECT_EQ(o.damage.count(polylineKind), 1);
         }},
        {"an object's frame damaged in the middle: the rest is read on one thread",
         [&](Bytes &b) {
             const size_t at = damaged::nthChunk(b, polyline, kObjects / 8);
             le::putU32(b.data() + at + 4, 0x7FFFFFF0u);
         },
         [&](const Opened &o) {
             EXPECT_EQ(o.objects.size(), size_t(kObjects / 2 + 1));
             EXPECT_GT(o.damage.count(polylineKind), 0);
         }},
        {"the file cut short inside the objects",
         [](Bytes &b) { b.resize(b.size() * 3 / 5 + 3); },
         [](const Opened &o) {
             EXPECT_GT(o.objects.size(), size_t(kObjects / 2));
             EXPECT_LT(o.objects.size(), size_t(kObjects * 2 / 3));
             EXPECT_TRUE(o.damage.cut);
         }},
    };
    for (const Case &c : cases) {
        for (const Source source : {Source::Memory, Source::File}) {
            SCOPED_TRACE(std::string(c.name) + (source == Source::File ? ", from a file" : ", from memory"));
            Bytes file = whole();
            c.damage(file);
            const size_t rowsBefore = parallelread::rowsReadInParts();
            const Opened parts = open(file, 64, source);
            EXPECT_GT(parallelread::rowsReadInParts(), rowsBefore) << "the layer was not read in parts";
            const size_t rowsAfter = parallelread::rowsReadInParts();
            const Opened oneThread = open(file, size_t(kObjects) * 10, source);
            EXPECT_EQ(parallelread::rowsReadInParts(), rowsAfter) << "the layer was read in parts";
            c.expect(oneThread);
            expectSame(parts, oneThread);
        }
    }
}

TEST(LayerParts, PagesReadAsOneThreadReadsThem)
{
    if (parallelread::threads() < 2) GTEST_SKIP() << "one thread only";
    const Bytes all = pagesFile(kPages);
    struct Case {
        const char *name;
        std::function<void(Bytes &)> damage;
        std::function<void(const TMapDocument &)> expect;
    };
    const Case cases[] = {
        {"whole", [](Bytes &) {}, [](const TMapDocument &d) { EXPECT_EQ(d.pages()->get_Count(), kPages); }},
        {"a page's body damaged in the middle",
         [](Bytes &b) { damaged::garble(b, damaged::nthChunk(b, chunktag::Page, kPages / 2)); },
         [](const TMapDocument &d) { EXPECT_FALSE(d.lastLoadDamage().empty()); }},
        {"a page's frame damaged in the middle",
         [](Bytes &b) { le::putU32(b.data() + damaged::nthChunk(b, chunktag::Page, kPages / 2) + 4, 0x7FFFFFF0u); },
         [](const TMapDocument &d) { EXPECT_EQ(d.pages()->get_Count(), kPages / 2); }},
        {"the file cut short inside the pages", [](Bytes &b) { b.resize(b.size() * 3 / 5 + 3); },
         [](const TMapDocument &d) {
             EXPECT_GT(d.pages()->get_Count(), kPages / 3);
             EXPECT_LT(d.pages()->get_Count(), kPages * 2 / 3);
             EXPECT_TRUE(d.lastLoadDamage().cut);
         }},
    };
    for (const Case &c : cases) {
        for (const Source source : {Source::Memory, Source::File}) {
            SCOPED_TRACE(std::string(c.name) + (source == Source::File ? ", from a file" : ", from memory"));
            Bytes file = all;
            c.damage(file);
            const size_t rowsBefore = parallelread::rowsReadInParts();
            const ComPtr<TMapDocument> parts = openDocument(file, 64, source);
            EXPECT_GT(parallelread::rowsReadInParts(), rowsBefore) << "the pages were not read in parts";
            const ComPtr<TMapDocument> oneThread = openDocument(file, size_t(1) << 30, source);
            c.expect(*oneThread);
            EXPECT_EQ(parts->lastLoadError(), oneThread->lastLoadError());
            expectSameDamage(parts->lastLoadDamage(), oneThread->lastLoadDamage());
            EXPECT_EQ(saved(*parts), saved(*oneThread));
        }
    }
}

// Where no view can be had for a part, or a part runs out of memory, the row is read on the
// calling thread, in one part through the list's own stream or one child at a time: the
// same objects, slots, links and damage as one thread reads.
TEST(LayerParts, ViewsOrMemoryRunningOutLeaveTheWorkToTheCaller)
{
    if (parallelread::threads() < 2) GTEST_SKIP() << "one thread only";
    struct Case {
        const char *name;
        FaultyStream::Faults faults;
        bool inParts; // the row is still read as a row, not child by child
    };
    const Case cases[] = {
        {"no view at all", {0, -1, -1}, false},
        {"a view for one part only", {1, -1, -1}, true},
        {"views for two parts", {2, -1, -1}, true},
        {"every view runs out of memory part way", {-1, 20'000, -1}, false},
        {"a view runs out of memory at once", {-1, 0, -1}, false},
    };
    const std::function<void(Bytes &)> damages[] = {
        [](Bytes &) {},
        [](Bytes &b) { damaged::garble(b, damaged::nthChunk(b, chunktag::ObjectPolyline, kObjects / 8)); },
    };
    for (const Case &c : cases) {
        for (size_t d = 0; d < std::size(damages); ++d) {
            SCOPED_TRACE(std::string(c.name) + (d ? ", an object damaged" : ", whole"));
            Bytes file = whole();
            damages[d](file);
            FaultyStream in(file, c.faults);
            const size_t rowsBefore = parallelread::rowsReadInParts();
            const Opened got = describe(readDocument(in, 64));
            EXPECT_EQ(parallelread::rowsReadInParts() > rowsBefore, c.inParts);
            const Opened oneThread = open(file, size_t(kObjects) * 10, Source::Memory);
            ASSERT_EQ(oneThread.objects.size(), size_t(d ? kObjects - 1 : kObjects));
            expectSame(got, oneThread);
        }
    }
}
