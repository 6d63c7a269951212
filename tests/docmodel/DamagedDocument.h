// A saved document with three objects, three comms and three functions, and the same file
// with the middle one of each damaged: for the tests of opening damaged files, in the
// model and in the environment.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/ChunkTags.h"
#include "docmodel/LittleEndian.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapScriptData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace damaged {

using Bytes = std::vector<std::uint8_t>;

// The start of the n-th chunk with `tag` in `bytes` (by a scan for the tag with a length
// that fits), so a test can damage one element of a saved file.
inline size_t nthChunk(const Bytes &bytes, std::uint32_t tag, int n)
{
    for (size_t at = docfile::HeaderSize; at + 8 <= bytes.size(); ++at)
        if (le::getU32(bytes.data() + at) == tag && le::getU32(bytes.data() + at + 4) <= bytes.size() - at - 8 &&
            n-- == 0)
            return at;
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

// Fills the body of the chunk at `at` with 0xFF bytes: every count and length in it is -1.
inline void garble(Bytes &bytes, size_t at)
{
    const std::uint32_t length = le::getU32(bytes.data() + at + 4);
    std::fill(bytes.begin() + std::ptrdiff_t(at + 8), bytes.begin() + std::ptrdiff_t(at + 8 + length), 0xFF);
}

// Polylines at x 0, 100, 200, ...; comms of colour 0x100, 0x101, ...; functions F0, F1, ...:
// `n` of each on one page. With `captions`, each polyline has a caption "line i" too.
inline Bytes nOfEach(int n, bool captions = false)
{
    auto *doc = new TMapDocument;
    TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
    TMapComms *comms = page->commLevels()->get_Layer(page->commLevels()->Add());
    for (int i = 0; i < n; ++i) {
        TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
        line->AddTop(i * 100, 0);
        line->AddTop(i * 100 + 50, 50);
        if (captions) line->values()->SetValue(TMapObjects::Caption, "line " + std::to_string(i));
        comms->get_CommObject(comms->Add())->set_Color(0x100 + std::uint32_t(i));
        doc->scriptData()->Functions()->Add("F" + std::to_string(i));
    }
    MemoryStream out;
    EXPECT_GT(doc->SaveToStream(out, 0), 0);
    doc->Release();
    return out.bytes();
}

inline Bytes threeOfEach() { return nOfEach(3); }

// threeOfEach() with the second object, comm and function damaged.
inline Bytes middleOnesDamaged()
{
    Bytes bytes = threeOfEach();
    garble(bytes, nthChunk(bytes, chunktag::ObjectPolyline, 1));
    garble(bytes, nthChunk(bytes, chunktag::Comm, 1));
    garble(bytes, nthChunk(bytes, chunktag::Function, 1));
    return bytes;
}

// One page with one layer of `n` polylines at x 0, 100, 200, ...
inline Bytes layerOf(int n)
{
    auto *doc = new TMapDocument;
    TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
    for (int i = 0; i < n; ++i) {
        TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
        line->AddTop(i * 100, 0);
        line->AddTop(i * 100 + 50, 50);
    }
    MemoryStream out;
    EXPECT_GT(doc->SaveToStream(out, 0), 0);
    doc->Release();
    return out.bytes();
}

// Where each of the `n` object chunks of layerOf(n) begins, walked by their frames.
inline std::vector<size_t> objectChunks(const Bytes &bytes, int n)
{
    std::vector<size_t> at{nthChunk(bytes, chunktag::ObjectPolyline, 0)};
    while (at.size() < size_t(n)) at.push_back(at.back() + 8 + le::getU32(bytes.data() + at.back() + 4));
    return at;
}

// Gives the chunk at `at` the body length `length`.
inline void setLength(Bytes &bytes, size_t at, std::uint32_t length)
{
    le::putU32(bytes.data() + at + 4, length);
}

// `bytes` with the chunk at `at` replaced by `replacement`, the lengths of the chunks that
// hold it (the n-th chunk of a tag for each of `enclosing`) grown or shrunk to match.
inline Bytes spliced(const Bytes &bytes, size_t at, const Bytes &replacement,
                     std::initializer_list<std::pair<std::uint32_t, int>> enclosing)
{
    const std::int64_t grown = std::int64_t(replacement.size()) - 8 - std::int64_t(le::getU32(bytes.data() + at + 4));
    Bytes out(bytes.begin(), bytes.begin() + std::ptrdiff_t(at));
    out.insert(out.end(), replacement.begin(), replacement.end());
    out.insert(out.end(), bytes.begin() + std::ptrdiff_t(at + 8 + le::getU32(bytes.data() + at + 4)), bytes.end());
    for (const auto &[tag, n] : enclosing) {
        const size_t holder = nthChunk(bytes, tag, n);
        le::putU32(out.data() + holder + 4, std::uint32_t(std::int64_t(le::getU32(out.data() + holder + 4)) + grown));
    }
    return out;
}

// layerOf(1) with its object copied `n` times: a large layer made in a moment.
inline Bytes layerOfCopies(int n)
{
    const Bytes one = layerOf(1);
    const size_t at = nthChunk(one, chunktag::ObjectPolyline, 0);
    const Bytes object(one.begin() + std::ptrdiff_t(at), one.begin() + std::ptrdiff_t(at + 8 + le::getU32(one.data() + at + 4)));
    Bytes copies;
    copies.reserve(object.size() * size_t(n));
    for (int i = 0; i < n; ++i) copies.insert(copies.end(), object.begin(), object.end());
    // The first layer chunk is the document's library of marks.
    return spliced(one, at, copies, {{chunktag::Layer, 1}, {chunktag::Page, 0}, {chunktag::Pages, 0}});
}

// A document with one menu whose items "level" nest `depth` deep, written as the menu
// writer writes them.
inline Bytes deepMenu(int depth)
{
    auto *doc = new TMapDocument;
    TMapMenus *menus = doc->scriptData()->Menus();
    TMapMenu *menu = menus->get_Menu(menus->Add());
    menu->Add("level");
    MemoryStream out;
    EXPECT_GT(doc->SaveToStream(out, 0), 0);
    doc->Release();
    const Bytes one = out.bytes();
    const size_t at = nthChunk(one, chunktag::MenuItem, 0);
    // The item's fields end with its sub-item count, 0 here; every level but the last has 1.
    const Bytes item(one.begin() + std::ptrdiff_t(at), one.begin() + std::ptrdiff_t(at + 8 + le::getU32(one.data() + at + 4)));
    Bytes nested;
    nested.reserve(item.size() * size_t(depth));
    for (int d = 0; d < depth; ++d) {
        const size_t level = nested.size();
        nested.insert(nested.end(), item.begin(), item.end());
        const std::int64_t below = std::int64_t(item.size()) * (depth - 1 - d);
        le::putU32(nested.data() + level + 4, std::uint32_t(std::int64_t(item.size()) - 8 + below));
        le::putU32(nested.data() + level + item.size() - 4, d + 1 < depth ? 1 : 0);
    }
    return spliced(one, at, nested, {{chunktag::Menu, 0}, {chunktag::Menus, 0}, {chunktag::ScriptData, 0}});
}

// `bytes` with object 1's frame claiming 0x7FFFFFFF bytes and the last object's frame one
// byte short: no row of frames behind the bad one fills the rest of the layer.
inline Bytes layerWithNoRowBehindItsBadFrame(Bytes bytes, int n)
{
    const std::vector<size_t> objects = objectChunks(bytes, n);
    setLength(bytes, objects.back(), le::getU32(bytes.data() + objects.back() + 4) - 1);
    setLength(bytes, objects[1], 0x7FFFFFFF);
    return bytes;
}

// What the program says after opening middleOnesDamaged(), in UTF-8.
inline const char *kMiddleOnesMessage = "Файл повреждён: открыто то, что удалось прочитать.\n"
                                        "Пропущено — объекты карты: 1, коммуникации: 1, функции: 1.";

} // namespace damaged
