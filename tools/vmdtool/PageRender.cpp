#include "tools/vmdtool/PageRender.h"

#include "docmodel/PaintTarget.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPages.h"
#include "platform/files/AtomicFileWriter.h"
#include "platform/gdi/Bmp.h"

#include <cstdio>

namespace {

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;

bool parseSize(const QString &text, int &width, int &height)
{
    const QStringList parts = text.split('x');
    if (parts.size() != 2) return false;
    bool okW = false, okH = false;
    width = parts[0].toInt(&okW);
    height = parts[1].toInt(&okH);
    return okW && okH && width > 0 && height > 0 && gdi::BitmapSizeAllowed(width, height);
}

} // namespace

int RenderPage(const QStringList &args)
{
    if (args.size() < 2) {
        std::fputs("usage: vmdtool render IN OUT.png [--page N] [--size WxH]\n", stderr);
        return 2;
    }
    int pageIndex = -1, width = kDefaultWidth, height = kDefaultHeight;
    for (int i = 2; i < args.size(); i += 2) {
        const bool hasValue = i + 1 < args.size();
        bool ok = false;
        if (args[i] == "--page" && hasValue) {
            pageIndex = args[i + 1].toInt(&ok);
            ok = ok && pageIndex >= 0;
        } else if (args[i] == "--size" && hasValue) {
            ok = parseSize(args[i + 1], width, height);
        }
        if (!ok) {
            std::fprintf(stderr, "bad option %s\n", qPrintable(args[i]));
            return 2;
        }
    }

    auto *doc = new TMapDocument;
    int status = doc->Open(args[0]) == TMapDocument::LoadOk ? 0 : 1;
    if (status == 0) {
        if (pageIndex < 0) pageIndex = doc->pages()->get_CurrentPage();
        TMapPage *page = doc->pages()->get_Page(pageIndex);
        if (!page) {
            if (pageIndex < 0) std::fputs("the document has no current page\n", stderr);
            else std::fprintf(stderr, "the document has no page %d\n", pageIndex);
            status = 1;
        } else {
            // The map view hands the document its window, then the page paints into it.
            ImagePaintTarget window(width, height);
            doc->SetWindow({&window, 0, 0, width, height});
            page->Paint();
            if (QString reason; !files::writeImageFile(args[1], window.surface(), "PNG", &reason)) {
                std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(args[1]), qPrintable(reason));
                status = 1;
            }
        }
    }
    doc->Release();
    return status;
}
