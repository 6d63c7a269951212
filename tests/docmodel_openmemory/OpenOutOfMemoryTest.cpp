// An open that runs out of memory at any allocation leaves the document as it was and counts
// as a file that cannot be read; every part a script holds stays the same object, and the
// next open of the same file takes the whole content over.
#include "DamagedDocument.h"
#include "DocTestSupport.h"
#include "FailingAllocation.h"

#include "docmodel/DocMessages.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapScriptData.h"
#include "platform/text/Cp1251.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using Bytes = damaged::Bytes;

// A file with something in every part: the document's values, both libraries, the comm
// library, a page with objects and comms, and script data; saved again after an open, so
// that every library element has its GUID and each open reads the same document.
Bytes everyPart()
{
    Owned<TMapDocument> doc(new TMapDocument);
    doc->values()->SetValue(TMapDocument::MapName, "Next map");
    doc->mapMarks()->Add(TMapObject::Polyline);
    doc->mapMarks()->Add(TMapObject::Polyline);
    doc->commMarks()->Add();
    TMapComms *library = doc->commLibrary()->get_Layer(doc->commLibrary()->Add());
    library->get_CommObject(library->Add())->set_Color(0x42);
    TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
    layer->get_MapObject(layer->Add(TMapObject::Polyline))->AddTop(10, 20);
    TMapComms *comms = page->commLevels()->get_Layer(page->commLevels()->Add());
    comms->get_CommObject(comms->Add())->set_Color(0x77);
    doc->scriptData()->Functions()->Add("Next");
    Owned<TMapDocument> opened(new TMapDocument);
    MemoryStream in(savedBytes(*doc));
    opened->LoadFromStream(in, 0);
    return savedBytes(*opened);
}

// Opens `file` into `doc` with the allocation numbered `failing` on this thread running out
// of memory. The readers may still lose some of what they had made when an allocation fails
// inside a constructor; leaks are not what is checked here, so they are not looked for.
std::int64_t openFailing(TMapDocument &doc, const Bytes &file, std::int64_t failing)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler notLookedFor;
#endif
    MemoryStream in(file);
    failingallocation::arm(failing);
    const std::int64_t end = doc.LoadFromStream(in, 0);
    failingallocation::disarm();
    return end;
}

struct Parts {
    const void *pages, *values, *schema, *mapMarks, *commMarks, *commLibrary, *scriptData;
    bool operator==(const Parts &) const = default;
};

Parts partsOf(const TMapDocument &doc)
{
    return {doc.pages(), doc.values(), doc.schema(), doc.mapMarks(), doc.commMarks(), doc.commLibrary(), doc.scriptData()};
}

// How many allocations an open of `file` into the document `make` gives makes.
std::int64_t allocationsOfAnOpen(const std::function<TMapDocument *()> &make, const Bytes &file)
{
    Owned<TMapDocument> doc(make());
    MemoryStream in(file);
    failingallocation::arm(-1);
    doc->LoadFromStream(in, 0);
    const std::int64_t made = failingallocation::disarm();
    EXPECT_EQ(doc->lastLoadError(), TMapDocument::LoadOk);
    return made;
}

} // namespace

TEST(OpenOutOfMemory, AnyAllocationFailingLeavesTheDocumentAsItWas)
{
    const Bytes next = everyPart();
    const Bytes &opened = next;
    struct Case {
        const char *name;
        std::function<TMapDocument *()> make;
    };
    const Case cases[] = {
        {"a new document", [] { return new TMapDocument; }},
        {"a document opened from a file",
         [] {
             auto *doc = new TMapDocument;
             MemoryStream in(damaged::nOfEach(3, true));
             doc->LoadFromStream(in, 0);
             doc->mapMarks()->Add(TMapObject::Polyline);
             doc->commMarks()->Add();
             doc->commLibrary()->Add();
             return doc;
         }},
    };
    const std::string cannotBeRead = cp1251::fromUtf8("Ошибка открытия файла");
    for (const Case &c : cases) {
        const std::int64_t allocations = allocationsOfAnOpen(c.make, next);
        ASSERT_GT(allocations, 100) << c.name;
        int failedOpens = 0;
        for (std::int64_t failing = 0; failing < allocations; ++failing) {
            SCOPED_TRACE(std::string(c.name) + ", allocation " + std::to_string(failing) + " of " +
                         std::to_string(allocations));
            Owned<TMapDocument> doc(c.make());
            const Parts parts = partsOf(*doc);
            const std::uint64_t revision = doc->revision();
            const int pages = doc->pages()->get_Count();
            const int currentPage = doc->pages()->get_CurrentPage();
            const Bytes before = savedBytes(*doc);

            const std::int64_t end = openFailing(*doc, next, failing);
            ASSERT_TRUE(failingallocation::failed());
            EXPECT_EQ(partsOf(*doc), parts);
            if (doc->lastLoadError() == TMapDocument::LoadOk) {
                // Memory that only a help needed (a thread, a paint) does not fail the open.
                EXPECT_EQ(savedBytes(*doc), opened);
                continue;
            }
            ++failedOpens;
            EXPECT_EQ(end, 0);
            EXPECT_EQ(doc->lastLoadError(), TMapDocument::LoadOpenFailed);
            EXPECT_EQ(LoadErrorMessage(doc->lastLoadError()), cannotBeRead);
            EXPECT_TRUE(doc->lastLoadDamage().empty());
            EXPECT_EQ(doc->revision(), revision);
            EXPECT_EQ(doc->pages()->get_Count(), pages);
            EXPECT_EQ(doc->pages()->get_CurrentPage(), currentPage);
            ASSERT_EQ(savedBytes(*doc), before);

            // The same file then opens whole into the same parts.
            MemoryStream again(next);
            doc->LoadFromStream(again, 0);
            EXPECT_EQ(doc->lastLoadError(), TMapDocument::LoadOk);
            EXPECT_EQ(partsOf(*doc), parts);
            EXPECT_EQ(savedBytes(*doc), opened);
            EXPECT_EQ(doc->values()->GetValue(TMapDocument::MapName), "Next map");
            EXPECT_EQ(doc->mapMarks()->get_Count(), 2);
            EXPECT_EQ(doc->commMarks()->get_Count(), 1);
            ASSERT_EQ(doc->commLibrary()->get_Count(), 1);
            EXPECT_EQ(doc->commLibrary()->get_Layer(0)->get_CommObject(0)->get_Color(), 0x42u);
            EXPECT_EQ(doc->pages()->get_CurrentPage(), 0);
        }
        // Nearly every allocation belongs to the read itself.
        EXPECT_GT(failedOpens, allocations / 2) << c.name;
    }
}
