#include "platform/tilebridge/CompactCache.h"
#include "platform/tilebridge/FolderTileCache.h"
#include "platform/tilebridge/RectangleMap.h"
#include "tools/tileserver/TileServer.h"

#include "TileTestSupport.h"

#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

using namespace tilebridge;

namespace {

constexpr int kZoom = 2;

QRgb expected(std::int64_t worldX, std::int64_t worldY, int zoom = kZoom)
{
    return qRgb(int(worldX % 256), int(worldY % 256),
                TileServer::tileBlue(zoom, worldX / 256, worldY / 256));
}

using tiletest::filesUnder;

class TilePictures : public ::testing::Test
{
protected:
    TilePictures()
    {
        settings.setTileUrl(server.urlTemplate());
    }

    // The picture whose top-left pixel is world pixel (x, y) of level kZoom, one tile pixel
    // per picture pixel.
    std::int32_t draw(QImage &image, double x, double y, TileStore *store, bool keep = true,
                      const QByteArray &proxy = QByteArray())
    {
        const tiletest::Place place = tiletest::placeOf(x, y, kZoom);
        const TileFetcher fetcher(ProxyTarget::parse(proxy), 2000);
        TileSource source{store, keep, TileSettings::load(), &fetcher, download};
        TileBitmap bitmap{image.width(), image.height(), std::int32_t(image.bytesPerLine()),
                          reinterpret_cast<std::uint32_t *>(image.bits())};
        const std::int32_t drawn = drawRectangle({place.latitude, place.longitude,
                                                  discret(place.latitude, place.longitude, kZoom), kZoom},
                                                 bitmap, source);
        missing = bitmap.tilesMissing;
        return drawn;
    }

    tiletest::PrivateRegistry settings;
    TileServer server;
    QTemporaryDir dir;
    QImage image{300, 200, QImage::Format_RGB32};
    bool download = true;
    // The tiles the last picture could not draw.
    std::int32_t missing = -1;
};

} // namespace

TEST_F(TilePictures, PixelsComeFromTheTilesUnderThem)
{
    FolderTileCache folder(dir.filePath("tiles"));
    // Near the equator the rounding of the ground size is far below a pixel.
    EXPECT_EQ(draw(image, 400, 450, &folder), 4);
    EXPECT_EQ(image.pixel(0, 0), expected(400, 450));
    EXPECT_EQ(image.pixel(111, 61), expected(511, 511));
    EXPECT_EQ(image.pixel(112, 62), expected(512, 512)) << "the next tiles start here";
    EXPECT_EQ(image.pixel(299, 199), expected(699, 649));
    EXPECT_EQ(server.targets.size(), 4);
    EXPECT_EQ(filesUnder(dir.filePath("tiles")),
              (QStringList{"2/1/1.png", "2/1/2.png", "2/2/1.png", "2/2/2.png"}));
}

TEST_F(TilePictures, CachedTilesAreNotDownloadedAgain)
{
    const QString tlz = dir.filePath("cache.tlz");
    void *handle = OpenCaches::connect(tlz);
    ASSERT_TRUE(handle);
    EXPECT_EQ(draw(image, 10, 10, OpenCaches::find(handle).get()), 2);
    EXPECT_EQ(server.targets.size(), 2);
    const QImage first = image.copy();
    image.fill(Qt::black);
    server.status = 500;
    EXPECT_EQ(draw(image, 10, 10, OpenCaches::find(handle).get()), 2);
    EXPECT_EQ(server.targets.size(), 2);
    EXPECT_EQ(image, first);
    OpenCaches::disconnect(handle);
}

TEST_F(TilePictures, WithoutDownloadingOnlyTheCacheIsUsed)
{
    FolderTileCache folder(dir.filePath("tiles"));
    ASSERT_TRUE(folder.write({kZoom, 0, 0}, TileServer::tilePng(kZoom, 0, 0)));
    download = false;
    // The program's stored "Download" setting is not the library's to read: the caller decides.
    registry::Registry().writeValue(registry::Hive::CurrentUser, "Software\\KIV\\Quillpad\\Google", "Download", "1");
    EXPECT_EQ(draw(image, 100, 0, &folder), 1);
    EXPECT_EQ(missing, 1) << "the tile right of it";
    EXPECT_EQ(image.pixel(0, 0), expected(100, 0));
    EXPECT_EQ(image.pixel(299, 0), kNoTileColor) << "the missing tile stays white";
    image.fill(Qt::black);
    EXPECT_EQ(draw(image, 100, 300, &folder), 0) << "nothing cached there, and that is no failure";
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(image.pixel(0, 0), kNoTileColor);
    EXPECT_TRUE(server.targets.isEmpty());
}

TEST_F(TilePictures, FailedDownloadsLeaveWhiteAndKeepNothing)
{
    FolderTileCache folder(dir.filePath("tiles"));
    image.fill(Qt::black);
    const QImage before = image.copy();
    server.status = 404;
    EXPECT_EQ(draw(image, 0, 0, &folder), kTileDownloadFailed);
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(image, before) << "a picture of nothing but missing tiles is not drawn";
    server.status = 200;
    EXPECT_EQ(draw(image, 0, 0, &folder, /*keep*/ false), 2);
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(filesUnder(dir.filePath("tiles")).isEmpty()) << "caching off keeps nothing";
    EXPECT_EQ(draw(image, 0, 0, nullptr), 2);
    // What does not read as a picture is neither drawn nor kept.
    server.body = "<html>offline</html>";
    EXPECT_EQ(draw(image, 0, 0, &folder), kTileDownloadFailed);
    EXPECT_TRUE(filesUnder(dir.filePath("tiles")).isEmpty());
    server.body = TileServer::tilePng(kZoom, 0, 0).left(300);
    EXPECT_EQ(draw(image, 0, 0, &folder), kTileDownloadFailed) << "a cut-off picture";
    EXPECT_TRUE(filesUnder(dir.filePath("tiles")).isEmpty());
    // One tile from the cache makes a picture; the missing ones stay white.
    ASSERT_TRUE(folder.write({kZoom, 0, 0}, TileServer::tilePng(kZoom, 0, 0)));
    EXPECT_EQ(draw(image, 200, 0, &folder), 1);
    EXPECT_EQ(image.pixel(0, 0), expected(200, 0));
    EXPECT_EQ(image.pixel(299, 0), kNoTileColor);
}

TEST_F(TilePictures, AStalledServerEndsTheWait)
{
    server.stall = true;
    QElapsedTimer timer;
    timer.start();
    image.fill(Qt::black);
    EXPECT_EQ(draw(image, 0, 0, nullptr), kTileDownloadFailed);
    EXPECT_LT(timer.elapsed(), 60000);
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
}

TEST_F(TilePictures, LongitudesWrapAndLatitudesEndAtTheMapsEdge)
{
    // Starting 44 pixels before the map's east edge, the picture goes on at its west edge;
    // below the south edge there is no map.
    EXPECT_EQ(draw(image, 1024 - 44, 1024 - 50, nullptr), 2);
    EXPECT_EQ(image.pixel(0, 0), expected(1024 - 44, 1024 - 50));
    EXPECT_EQ(image.pixel(44, 49), expected(0, 1023));
    EXPECT_EQ(image.pixel(0, 50), kNoTileColor);
    EXPECT_EQ(image.pixel(299, 199), kNoTileColor);
}

TEST_F(TilePictures, BadRequestsLeaveTheBitmapAsItWas)
{
    image.fill(Qt::black);
    const QImage before = image.copy();
    const TileFetcher fetcher(ProxyTarget{}, 2000);
    const TileSource source{nullptr, false, TileSettings::load(), &fetcher, true};
    auto *pixels = reinterpret_cast<std::uint32_t *>(image.bits());
    const TileBitmap bitmap{300, 200, std::int32_t(image.bytesPerLine()), pixels};
    struct Case {
        RectangleRequest request;
        TileBitmap bitmap;
        std::int32_t result;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{0, 0, 0, 2}, bitmap, kTileBadArgument},
        {{0, 0, 100, 23}, bitmap, kTileBadArgument},
        {{nan, 0, 100, 2}, bitmap, kTileBadArgument},
        {{0, nan, 100, 2}, bitmap, kTileBadArgument},
        {{0, 0, 100, 2}, {300, 200, 4, pixels}, kTileBadArgument},
        {{0, 0, 100, 2}, {0, 200, 1200, pixels}, kTileBadArgument},
        {{0, 0, 100, 2}, {300, 200, 1200, nullptr}, kTileBadArgument},
        {{0, 0, 100, 2}, {kMaxBitmapSide + 1, 1, (kMaxBitmapSide + 1) * 4, pixels}, kTileBadArgument},
        // A picture of 300 tiles at level 20 across.
        {{0, 0, 256 * 15, 20}, bitmap, kTileTooLarge},
    };
    for (Case c : cases) {
        EXPECT_EQ(drawRectangle(c.request, c.bitmap, source), c.result);
        EXPECT_EQ(image, before);
    }
    EXPECT_TRUE(server.targets.isEmpty());
}

TEST_F(TilePictures, TheProxyGetsTheRequestsAndTheCredentialsStayInMemory)
{
    // The tile server is not reachable itself; only the proxy knows the way.
    settings.setTileUrl(QStringLiteral("http://tiles.invalid/{z}/{x}/{y}.png"));
    server.proxyCredentials = "ivan:pa:ss word";
    const QByteArray proxy =
        "127.0.0.1:" + QByteArray::number(server.port()) + ":ivan:pa:ss word";
    FolderTileCache folder(dir.filePath("tiles"));
    EXPECT_EQ(draw(image, 0, 0, &folder, true, proxy), 2);
    EXPECT_EQ(image.pixel(0, 0), expected(0, 0));
    EXPECT_TRUE(server.targets.contains("http://tiles.invalid/2/0/0.png"));
    EXPECT_TRUE(server.credentialsSeen.contains(server.proxyCredentials))
        << server.credentialsSeen.join('|').toStdString();
    // Nothing the library writes holds the password.
    QStringList written = filesUnder(dir.path());
    for (const QString &file : written) {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("pa:ss")) << file.toStdString();
    }
    QFile registryFile(settings.filePath());
    ASSERT_TRUE(registryFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(registryFile.readAll().contains("pa:ss"));
}

TEST(TileProxy, ProxyTextsSplitAtTheFirstThreeColons)
{
    struct Case {
        const char *text;
        const char *host;
        int port;
        const char *user;
        const char *password;
    };
    const Case cases[] = {
        {":80::", "", 0, "", ""}, // the settings' defaults: no proxy
        {"proxy.local:3128::", "proxy.local", 3128, "", ""},
        {"proxy:8080:user:a:b:c", "proxy", 8080, "user", "a:b:c"},
        {"proxy:0:user:pw", "", 0, "", ""},
        {"proxy:65536:user:pw", "", 0, "", ""},
        {"proxy:http:user:pw", "", 0, "", ""},
        {"proxy", "", 0, "", ""},
        {"", "", 0, "", ""},
    };
    for (const Case &c : cases) {
        const ProxyTarget proxy = ProxyTarget::parse(c.text);
        EXPECT_EQ(proxy.host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(proxy.port, c.port) << c.text;
        EXPECT_EQ(proxy.user, QString::fromUtf8(c.user)) << c.text;
        EXPECT_EQ(proxy.password, QString::fromUtf8(c.password)) << c.text;
    }
}

TEST(TileAddresses, OnlyHttpTemplatesWithAllThreePlacesMakeAddresses)
{
    const TileKey key{5, 17, 9};
    struct Case {
        const char *pattern;
        const char *url;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/{z}/{x}/{y}.png", "http://127.0.0.1:8080/5/17/9.png"},
        {"https://tiles.example/{z}/{y}/{x}", "https://tiles.example/5/9/17"},
        {"http://tiles.example/{z}/{x}.png", ""},
        {"file:///etc/{z}/{x}/{y}", ""},
        {"ftp://tiles.example/{z}/{x}/{y}", ""},
        {"http:///{z}/{x}/{y}", ""},
        {"{z}/{x}/{y}", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        TileSettings settings{QString::fromUtf8(c.pattern)};
        EXPECT_EQ(settings.tileUrl(key).toString(), QString::fromUtf8(c.url)) << c.pattern;
        EXPECT_EQ(TileSettings::isTileAddress(settings.urlTemplate), *c.url != 0) << c.pattern;
    }
}

TEST(TileAddresses, TheAddressKeptIsTheOneTheLibraryReads)
{
    tiletest::PrivateRegistry registry;
    EXPECT_EQ(TileSettings::load().urlTemplate, QString());
    const TileSettings kept{QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png")};
    ASSERT_TRUE(kept.save());
    EXPECT_EQ(TileSettings::load().urlTemplate, kept.urlTemplate);
    EXPECT_EQ(registry::Registry().readValue(registry::Hive::CurrentUser, "Software\\KIV\\Tilebridge", "TileUrl"),
              kept.urlTemplate.toStdString());
}
