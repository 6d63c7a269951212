// A collection of vector marks as the document file stores it (the comm-mark library and the
// state pictures of map objects). Each mark read is measured, hit-tested, drawn into a small
// image with its handles at two zooms and turned; the collection must survive a save and a
// second read unchanged.
#include "FuzzSupport.h"

#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "platform/com/ComPtr.h"

namespace {

void useMark(TMapMark &mark, gdi::Dc &dc)
{
    std::int32_t w = 0, h = 0;
    mark.GetSize(w, h);
    mark.GetExtent(w, h);
    (void)mark.FigureAt(w / 2, h / 2);
    (void)mark.HandleAt(0, 0);
    mark.setSelectedFigure(0);
    mark.Draw(dc, 5, 5, 100.0);
    mark.DrawEx(dc, -3, 7, 250.0, 0);
    mark.Rotate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    MemoryStream stream(fuzz::bytesOf(data, size));
    auto marks = ComPtr<TMapMarks>::adopt(new TMapMarks);
    if (marks->ReadChunk(stream, 0) <= 0) return 0;

    const std::vector<std::uint8_t> saved = fuzz::chunkBytes(*marks);
    MemoryStream again(saved);
    auto reread = ComPtr<TMapMarks>::adopt(new TMapMarks);
    fuzz::check(reread->ReadChunk(again, 0) > 0, "saved marks read again");
    fuzz::check(fuzz::chunkBytes(*reread) == saved, "saved marks read back unchanged");

    fuzz::Surface surface;
    for (int i = 0; i < marks->get_Count(); ++i) useMark(*marks->get_Items(i), surface.dc);
    return 0;
}
