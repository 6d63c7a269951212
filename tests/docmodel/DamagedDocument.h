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

// What the program says after opening middleOnesDamaged(), in UTF-8.
inline const char *kMiddleOnesMessage = "Файл повреждён: открыто то, что удалось прочитать.\n"
                                        "Пропущено — объекты карты: 1, коммуникации: 1, функции: 1.";

} // namespace damaged
