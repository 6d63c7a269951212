// The whole document file (.vmd) as TMapDocument opens it from memory: a file that opens
// must save and open again to the same bytes; a file that is refused must leave the open
// document exactly as it was. The pages read are measured as the map view measures them.
#include "FuzzSupport.h"

#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPages.h"
#include "platform/com/ComPtr.h"

namespace {

std::vector<std::uint8_t> savedBytes(const TMapDocument &document)
{
    MemoryStream out;
    fuzz::check(document.SaveToStream(out, 0) == out.size(), "a document saves whole");
    return out.bytes();
}

void usePages(const TMapPages &pages)
{
    for (int i = 0; i < pages.get_Count(); ++i) {
        TMapPage *page = pages.get_Page(i);
        (void)page->GetSize();
        page->SetWindow({nullptr, 0, 0, 640, 480});
        page->SetViewCoord(123456, -654321);
        page->set_Scale(37);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    auto document = ComPtr<TMapDocument>::adopt(new TMapDocument);
    document->pages()->Add();
    const std::vector<std::uint8_t> before = savedBytes(*document);

    MemoryStream stream(fuzz::bytesOf(data, size));
    document->LoadFromStream(stream, 0);
    if (document->lastLoadError() != TMapDocument::LoadOk) {
        fuzz::check(savedBytes(*document) == before, "a refused file leaves the document as it was");
        return 0;
    }
    usePages(*document->pages());

    const std::vector<std::uint8_t> saved = savedBytes(*document);
    MemoryStream again(saved);
    auto reopened = ComPtr<TMapDocument>::adopt(new TMapDocument);
    reopened->LoadFromStream(again, 0);
    fuzz::check(reopened->lastLoadError() == TMapDocument::LoadOk, "a saved document opens again");
    fuzz::check(savedBytes(*reopened) == saved, "a saved document opens to the same bytes");
    return 0;
}
