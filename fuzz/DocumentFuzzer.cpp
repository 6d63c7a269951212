// The whole document file (.vmd) as TMapDocument opens it from memory: a file that opens,
// damaged or not, must save and open again to the same bytes without damage, so nothing
// that was read is lost; a file that is refused must leave the open document exactly as it
// was. The pages read are measured and painted, and their objects
// and comms drawn and hit-tested, as the map view does; each input runs under the fuzzer's
// time limit, so painting that grows with a size the file gives, not with the view, is a
// finding like a crash.
#include "FuzzSupport.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "platform/com/ComPtr.h"

namespace {

std::vector<std::uint8_t> savedBytes(const TMapDocument &document)
{
    MemoryStream out;
    fuzz::check(document.SaveToStream(out, 0) == out.size(), "a document saves whole");
    return out.bytes();
}

// Every object and comm drawn round its own position and hit-tested there, as the map view
// and the editor do, and the page painted whole into a small window.
void useLayer(const TMapObjects &layer, gdi::Dc &dc)
{
    for (int i = 0; i < layer.get_Count(); ++i) {
        const TMapObject &object = *layer.get_MapObject(i);
        object.Draw(dc, fuzz::near(object.x(), -20), fuzz::near(object.y(), -20), 64, 48, 100.0);
        (void)layer.FindObject(object.x(), object.y());
    }
}

void useComms(const TMapComms &layer, gdi::Dc &dc)
{
    for (int i = 0; i < layer.get_Count(); ++i) {
        const TMapComm &comm = *layer.get_CommObject(i);
        comm.Draw(dc, fuzz::near(comm.x(), -20), fuzz::near(comm.y(), -20), 64, 48, 100.0);
        (void)comm.HitTest(comm.x(), comm.y());
        (void)layer.CommWithNodeAt(comm.x(), comm.y());
    }
}

void usePages(const TMapPages &pages)
{
    fuzz::Surface surface;
    for (int i = 0; i < pages.get_Count(); ++i) {
        TMapPage *page = pages.get_Page(i);
        (void)page->GetSize();
        page->SetWindow({nullptr, 0, 0, 64, 48});
        page->PaintOn(surface.dc);
        page->SetViewCoord(123456, -654321);
        page->set_Scale(37);
        page->PaintOn(surface.dc);
        for (int l = 0; l < page->get_LayerCount(); ++l) useLayer(*page->get_Layer(l), surface.dc);
        TMapCommLevels *levels = page->commLevels();
        for (int l = 0; l < levels->get_Count(); ++l) useComms(*levels->get_Layer(l), surface.dc);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::ensureGuiApplication();
    return 0;
}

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
    fuzz::check(reopened->lastLoadDamage().empty(), "a saved document is sound");
    fuzz::check(savedBytes(*reopened) == saved, "a saved document opens to the same bytes");
    return 0;
}
