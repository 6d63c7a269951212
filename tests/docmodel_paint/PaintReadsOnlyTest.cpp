// Painting, hit testing and measuring read the document and never change it: the sample
// documents keep their revision through paints at every zoom and pan, hover-like hit tests
// and the page's bounds, while editing a library object still counts as a change.
#include "PaintFixture.h"

#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "platform/text/Numeric.h"

#include <QDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kZooms[] = {10, 25, 50, 100, 200, 400};
// Objects hit tested per layer: enough to reach every kind, few enough for the long layers.
constexpr int kHitTestedPerLayer = 200;

// Every document the tests and the fuzzers keep as a sample.
std::vector<QString> sampleDocuments()
{
    std::vector<QString> files;
    for (const char *folder : {"tests/fuzz-regressions/document", "fuzz/corpus/document", "fuzz/corpus/chunk_tree"}) {
        const QDir dir(QStringLiteral(QP_SOURCE_DIR "/") + folder);
        for (const QString &name : dir.entryList({"*.vmd"}, QDir::Files, QDir::Name)) files.push_back(dir.filePath(name));
    }
    return files;
}

QString sample(const char *name) { return QStringLiteral(QP_SOURCE_DIR "/fuzz/corpus/document/") + name; }

struct OpenDocument {
    TMapDocument *doc = new TMapDocument;
    ImagePaintTarget window{kWidth, kHeight};

    explicit OpenDocument(const QString &file)
    {
        doc->Open(file);
        doc->SetWindow({&window, 0, 0, kWidth, kHeight});
    }
    ~OpenDocument() { doc->Release(); }
    OpenDocument(const OpenDocument &) = delete;
};

// Whether a library mark names a library object whose colour or scaling differs from its
// own: the objects that were drawn by lending their prototype their own look.
bool lendsItsLook(const TMapObject &o)
{
    const TMapObject *proto = o.type() == TMapObject::LibraryMark ? o.prototype() : nullptr;
    return proto && (proto->get_Color() != o.get_Color() || proto->notScaled != o.notScaled);
}

int lendingMarks(const TMapDocument &doc)
{
    int count = 0;
    for (int p = 0; p < doc.pages()->get_Count(); ++p) {
        const TMapPage &page = *doc.pages()->get_Page(p);
        for (int l = 0; l < page.get_LayerCount(); ++l) {
            const TMapObjects &layer = *page.get_Layer(l);
            for (int i = 0; i < layer.get_Count(); ++i) count += lendsItsLook(*layer.get_MapObject(i));
        }
    }
    return count;
}

// What the map view and editor ask of a page under the mouse: the objects and vertices of
// each layer in turn, each object's own test at its corners and centre, and the comms.
void hitTestEverything(TMapPage &page)
{
    int vertex = 0;
    for (int l = 0; l < page.get_LayerCount(); ++l) {
        page.setCurrentLayerIndex(l);
        const TMapObjects &layer = *page.get_Layer(l);
        for (int i = 0; i < std::min(layer.get_Count(), kHitTestedPerLayer); ++i) {
            const TMapObject &o = *layer.get_MapObject(i);
            const std::int64_t xs[] = {o.x(), std::int64_t(o.x()) + o.width() / 2, std::int64_t(o.x()) + o.width()};
            const std::int64_t ys[] = {o.y(), std::int64_t(o.y()) + o.height() / 2, std::int64_t(o.y()) + o.height()};
            for (std::int64_t x : xs)
                for (std::int64_t y : ys) {
                    const std::int32_t px = num::clampToI32(x), py = num::clampToI32(y);
                    o.HitTest(px, py);
                    page.ObjectAt(px, py);
                    page.VertexAt(px, py, vertex);
                    TMapCommLevels &levels = *page.commLevels();
                    for (int c = 0; c < levels.get_Count(); ++c) {
                        levels.CurrentLayerIndex = c;
                        levels.CurrentLayerNodeHit(px, py);
                        levels.CurrentLayerLineHit(px, py);
                        levels.get_Layer(c)->CommAt(px, py);
                    }
                }
        }
    }
}

// Paints every page at every zoom, from two origins, with hit tests and the bounds between.
void lookAtEveryPage(TMapDocument &doc)
{
    for (int p = 0; p < doc.pages()->get_Count(); ++p) {
        TMapPage &page = *doc.pages()->get_Page(p);
        const MapBounds bounds = page.GetSize();
        for (int zoom : kZooms)
            for (const MapPoint origin : {MapPoint{num::clampToI32(std::int64_t(bounds.x) - 100),
                                                   num::clampToI32(std::int64_t(bounds.y) - 100)},
                                          MapPoint{num::clampToI32(std::int64_t(bounds.x) + bounds.width / 2),
                                                   num::clampToI32(std::int64_t(bounds.y) + bounds.height / 2)}}) {
                page.set_Scale(zoom);
                page.SetViewCoord(origin.x, origin.y);
                page.PaintImage();
                hitTestEverything(page);
            }
    }
}

} // namespace

TEST(PaintReadsOnly, SampleDocumentsKeepTheirRevisionThroughPaintsHitTestsAndBounds)
{
    const std::vector<QString> files = sampleDocuments();
    ASSERT_GE(files.size(), 6u);
    int lending = 0;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        OpenDocument open(file);
        lending += lendingMarks(*open.doc);
        const std::uint64_t opened = open.doc->revision();
        lookAtEveryPage(*open.doc);
        EXPECT_EQ(open.doc->revision(), opened);
    }
    // The samples hold library marks drawn in colours and scalings their prototypes lack.
    EXPECT_GE(lending, 20);
}

TEST(PaintReadsOnly, EditingALibraryObjectStillChangesTheDocument)
{
    OpenDocument open(sample("full_document.vmd"));
    TMapObjects &library = *open.doc->mapMarks();
    ASSERT_GE(library.get_Count(), 4);
    for (int i = 0; i < library.get_Count(); ++i) {
        SCOPED_TRACE(i);
        TMapObject &proto = *library.get_MapObject(i);
        lookAtEveryPage(*open.doc);
        const std::uint64_t before = open.doc->revision();
        // The next state for a multi-state object, another colour for the others.
        proto.set_Color(proto.type() == TMapObject::MultiState ? 0x01000000 : proto.get_Color() ^ 0x0000FF);
        const std::uint64_t edited = open.doc->revision();
        EXPECT_NE(edited, before);
        lookAtEveryPage(*open.doc);
        EXPECT_EQ(open.doc->revision(), edited);
        proto.setNotScaled(!proto.notScaled);
        EXPECT_NE(open.doc->revision(), edited);
    }
}
