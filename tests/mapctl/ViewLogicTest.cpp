// The view's arithmetic, click search and "http:" copy names, without a window.
#include "MapCtlTestSupport.h"

#include "mapctl/ClickTarget.h"
#include "mapctl/HttpCache.h"
#include "mapctl/ViewMath.h"

#include <QFileInfo>


namespace {

// The document is reference counted and starts with the reference Release() drops. The page
// belongs to it, so the pointer is good only until the destructor runs. The aliases below give
// each group of tests its own suite name on this one fixture.
struct PageFixture : ::testing::Test {
    TMapDocument *doc = new TMapDocument;
    TMapPage *page;
    PageFixture()
    {
        doc->pages()->Add();
        page = doc->pages()->get_Page(0);
    }
    ~PageFixture() override { doc->Release(); }
};

using ViewMath = PageFixture;

TEST_F(ViewMath, PixelsBecomeMapPointsTruncatingTowardZero)
{
    // The expected point is origin + pixel * 100 / zoom. At 33 %, 10 pixels are 1000 / 33 = 30,
    // plus origin 5 gives 35, and -10 pixels give -30 + 5 = -25. A negative zoom mirrors the
    // direction: 1000 / -200 = -5.
    struct Case {
        int zoom, originX, originY, x, y, mapX, mapY;
    } cases[] = {
        {100, 0, 0, 10, 20, 10, 20},
        {100, 1000, -500, 10, 20, 1010, -480},
        {400, 0, 0, 3, 7, 0, 1},    // 300/400, 700/400
        {400, 0, 0, -3, -7, 0, -1}, // toward zero, not down
        {33, 5, 5, 10, -10, 35, -25},
        {-200, 0, 0, 10, 10, -5, -5},
    };
    // Scale and origin are both set anew for each case, so the order of the cases does not matter.
    for (const Case &c : cases) {
        page->set_Scale(c.zoom);
        page->SetViewCoord(c.originX, c.originY);
        const MapPoint p = mapview::PixelToMap(*page, c.x, c.y);
        EXPECT_EQ(p.x, c.mapX) << "zoom " << c.zoom << " x " << c.x;
        EXPECT_EQ(p.y, c.mapY) << "zoom " << c.zoom << " y " << c.y;
    }
}

TEST_F(ViewMath, CentringPutsThePointAtTheWindowCentre)
{
    page->set_Scale(200);
    const MapPoint origin = mapview::CentredOrigin(*page, 1000, 2000, 301, 201);
    // Half the window is (150, 100) pixels, (75, 50) map points at 200 %.
    EXPECT_EQ(origin.x, 925);
    EXPECT_EQ(origin.y, 1950);
    page->SetViewCoord(origin.x, origin.y);
    // The way back: pixel 150 is 150 * 100 / 200 = 75 map points, and 925 + 75 returns to 1000.
    const MapPoint centre = mapview::PixelToMap(*page, 150, 100);
    EXPECT_EQ(centre.x, 1000);
    EXPECT_EQ(centre.y, 2000);
}

TEST_F(ViewMath, ContentCentreOfTheOpenedPage)
{
    // Content from x 100 to 300 and y 50 to 151.
    addBox(layerOf(*page, 0), 100, 50, 150, 101);
    // This box is on another layer and alone reaches x 300, so the centre comes out right only if
    // the bounds span all layers.
    addBox(layerOf(*page, 1), 250, 60, 50, 10);
    const MapPoint origin = mapview::ContentCentre(*page);
    EXPECT_EQ(origin.x, 200);
    // (50 + 151) / 2 is 100.5, which is cut to 100.
    EXPECT_EQ(origin.y, 100);
    // An empty page starts at the origin.
    auto *empty = new TMapDocument;
    empty->pages()->Add();
    const MapPoint none = mapview::ContentCentre(*empty->pages()->get_Page(0));
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    empty->Release();
}

using ClickSearch = PageFixture;

TEST_F(ClickSearch, TopMostObjectOfTheTopMostVisibleLayer)
{
    // All three boxes cover (50, 50), while only the two large ones cover (10, 10). Within a layer
    // the object added later lies on top.
    TMapObject *low = addBox(layerOf(*page, 0), 0, 0, 100, 100);
    TMapObject *under = addBox(layerOf(*page, 1), 0, 0, 100, 100);
    TMapObject *over = addBox(layerOf(*page, 1), 40, 40, 20, 20);
    EXPECT_EQ(mapview::FindClickTarget(*page, 50, 50).object, over);
    EXPECT_EQ(mapview::FindClickTarget(*page, 10, 10).object, under);
    // Hiding the layer takes both of its boxes out of the search, so the one on layer 0 is
    // reached.
    page->get_Layer(1)->setVisible(false);
    EXPECT_EQ(mapview::FindClickTarget(*page, 50, 50).object, low);
    const mapview::ClickTarget miss = mapview::FindClickTarget(*page, 500, 500);
    EXPECT_EQ(miss.object, nullptr);
    EXPECT_EQ(miss.comm, nullptr);
}

TEST_F(ClickSearch, HigherCommLayerWinsAndACommHidesObjects)
{
    // The box spans x 40 to 80 and y 20 to 60. The lower line passes through it at (60, 45), as 60
    // * 150 / 200 = 45, but the crossing at (100, 75) lies outside it.
    addBox(layerOf(*page, 0), 40, 20, 40, 40);
    TMapComms *lower = addCommLine(*page, {{0, 0}, {200, 150}});
    TMapComms *higher = addCommLine(*page, {{200, 0}, {0, 150}}); // crosses the lower at (100, 75)
    mapview::ClickTarget t = mapview::FindClickTarget(*page, 100, 75);
    EXPECT_EQ(t.comm, higher->get_CommObject(0));
    EXPECT_EQ(t.object, nullptr);
    EXPECT_EQ(mapview::FindClickTarget(*page, 60, 45).comm, lower->get_CommObject(0)); // above the box

    // Hidden takes precedence over Visible. Either one is enough to drop a comm layer from the
    // search, as the next step shows by clearing Visible on the lower layer.
    higher->Hidden = 1; // hidden although visible
    EXPECT_EQ(mapview::FindClickTarget(*page, 100, 75).comm, lower->get_CommObject(0));
    lower->Visible = 0;
    EXPECT_EQ(mapview::FindClickTarget(*page, 100, 75).comm, nullptr);
    // With both lines out of the search, the same point that gave the lower comm now gives the box
    // beneath it.
    t = mapview::FindClickTarget(*page, 60, 45);
    EXPECT_EQ(t.comm, nullptr);
    EXPECT_NE(t.object, nullptr);
}

TEST(HttpCopyNames, AddressesAndFileNames)
{
    // The prefix is matched without regard to case and with either kind of slash, but only at the
    // start of the name, and "https:" does not count.
    EXPECT_TRUE(mapview::IsHttpName("http://x/a.map"));
    EXPECT_TRUE(mapview::IsHttpName("HTTP://x/a.map"));
    EXPECT_TRUE(mapview::IsHttpName("Http:\\\\x\\a.map"));
    EXPECT_FALSE(mapview::IsHttpName("https://x/a.map"));
    EXPECT_FALSE(mapview::IsHttpName("/home/u/http:/a.map"));
    // Only the backslashes change; the case of scheme, host and path is kept.
    EXPECT_EQ(mapview::HttpAddress("HTTP:\\\\Host\\Maps\\A.map"), "HTTP://Host/Maps/A.map");

    const QString folder = "/cache";
    // A copy's name is a 16-character digest, a dash and the last element of the address in lower
    // case, where "?", "=" and the space become "_". With the digest in front, an element of ".."
    // cannot make the whole name "..".
    struct Case {
        QString name, element; // the part after the digest ("" for none)
    } cases[] = {
        {"HTTP://Example.com/Maps/Plan.KVS", "plan.kvs"},
        {"http:\\\\host\\Dir\\Karta.Map", "karta.map"},
        {"http://host/maps/", ""},
        {"http://host/..", ".."},
        {"http://host/get?file=a b.map", "get_file_a_b.map"},
        {"http://host/Карта.map", "карта.map"},
        // Cut to the 255 bytes of a file name: 16 for the digest, 1 for the dash.
        {"http://host/" + QString(300, 'a'), QString(238, 'a')},
        {"http://host/" + QString(200, QChar(0x436)), QString(119, QChar(0x436))},
    };
    for (const Case &c : cases) {
        const QString file = mapview::CacheFileName(folder, c.name);
        // An assertion, because the lines below cut off the folder and slash by length.
        ASSERT_TRUE(file.startsWith(folder + '/')) << file.toStdString();
        const QString base = file.mid(folder.size() + 1);
        EXPECT_FALSE(base.contains('/')) << base.toStdString();
        EXPECT_NE(base, ".");
        EXPECT_NE(base, "..");
        // The limit counts UTF-8 bytes, not characters: 255 - 17 leaves 238, room for 238 one-byte
        // letters or 119 two-byte ones.
        EXPECT_LE(base.toUtf8().size(), 255) << base.toStdString();
        // Without a last element the dash is left out too. Otherwise mid(17) skips the digest and
        // the dash.
        if (c.element.isEmpty()) EXPECT_EQ(base.size(), 16) << base.toStdString();
        else EXPECT_EQ(base.mid(17), c.element) << base.toStdString();
    }
    // The same last element from two addresses gives two copies; the same address one.
    EXPECT_NE(mapview::CacheFileName(folder, "http://a/x/plan.map"), mapview::CacheFileName(folder, "http://b/x/plan.map"));
    // Backslashes must be turned into slashes before the digest is taken, or one address would get
    // two copies.
    EXPECT_EQ(mapview::CacheFileName(folder, "http://a\\x\\plan.map"), mapview::CacheFileName(folder, "http://a/x/plan.map"));
}

TEST(HttpCopyNames, FolderIsInTheUserCache)
{
    const QString folder = mapview::CacheFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.endsWith("/KivStrada/Data"));
    EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
    // The folder must exist on disk once CacheFolder() has returned, with no separate step to
    // create it.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
