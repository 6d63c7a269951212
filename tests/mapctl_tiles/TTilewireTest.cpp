#include "mapctl/TTilewire.h"
#include "platform/tilebridge/TileMath.h"
#include "platform/tilebridge/TilebridgeLibrary.h"
#include "platform/vcl/VclComponent.h"
#include "tools/tileserver/TileServer.h"

#include "TileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using tilebridge::TilebridgeLibrary;

namespace {

const QString kLibrary = QStringLiteral(QP_TILEBRIDGE_LIBRARY);

using tiletest::tileCount;

// Every method a caller could reach, on a wrapper that cannot forward: each answers its
// failure value and writes nothing.
void expectNothingForwarded(const TTilewire &tiles, const QTemporaryDir &dir)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QImage before = image.copy();
    tilebridge::TileBitmap bitmap = TTilewire::BitmapOf(image);
    const QByteArray tlz = QFile::encodeName(dir.filePath("never.tlz"));
    char buffer[16] = "unchanged";
    EXPECT_EQ(tiles.GetDiscret(0, 0, 5), -1);
    EXPECT_EQ(tiles.CreateRectangleBitmapDiscret(0, 0, 30, 20, 100, 5, nullptr, "", 9, &bitmap, 0,
                                                 1, ":80::"),
              -1);
    EXPECT_EQ(image, before);
    EXPECT_EQ(tiles.ConnectToCashe(tlz.constData()), nullptr);
    EXPECT_EQ(tiles.CreateCompactCashe(tlz.constData(), dir.path().toUtf8().constData()), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath("never.tlz")));
    EXPECT_EQ(tiles.DisconnectCashe(nullptr), -1);
    EXPECT_EQ(tiles.tilebridgedllinfo(buffer, sizeof buffer), -1);
    EXPECT_EQ(tiles.GetBlockName(0, 0, 0, buffer, sizeof buffer), -1);
    EXPECT_EQ(tiles.GetNavigateBookmark(nullptr, 0, nullptr, nullptr, buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(tiles.NavigateOpen("x"), nullptr);
    EXPECT_EQ(tiles.GetBookMarkList(nullptr, nullptr), -1);
    void *http = nullptr;
    EXPECT_EQ(tiles.CloseHTTP(&http), -1);
}

class Tilewire : public ::testing::Test
{
protected:
    tiletest::PrivateRegistry settings;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Tilewire, WithoutTheLibraryOnlyTheVersionAnswers)
{
    TTilewire tiles(nullptr, dir.filePath("program/tilebridge.so"));
    EXPECT_FALSE(tiles.isLoaded());
    EXPECT_EQ(tiles.get_Version(), "Library Tilebridge.dll inaccessible");
    EXPECT_EQ(tiles.DllVersion(), tiles.get_Version());
    expectNothingForwarded(tiles, dir);
}

TEST_F(Tilewire, ALibraryWithoutEntriesIsNeverCalledThroughNowhere)
{
    TTilewire tiles(nullptr, QStringLiteral(QP_NOENTRIES_LIBRARY));
    EXPECT_TRUE(tiles.isLoaded());
    EXPECT_EQ(tiles.get_Version(), "Function tilebridgedllinfo not found");
    expectNothingForwarded(tiles, dir);
}

TEST_F(Tilewire, TheLibraryIsLoadedOnceFromItsPathAndStaysLoaded)
{
    QObject owner;
    const QString copy = dir.filePath("program/tilebridge.so");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("program")));
    ASSERT_TRUE(QFile::copy(kLibrary, copy));
    auto *tiles = new TTilewire(&owner, copy);
    EXPECT_EQ(vcl::Components(&owner), QList<QObject *>{tiles});
    const std::string version = tiles->get_Version();
    EXPECT_NE(version, TTilewire::LibraryMissingText);
    EXPECT_EQ(version.rfind("Tilebridge", 0), 0u) << version;
    const TilebridgeLibrary *first = TilebridgeLibrary::load(copy);
    ASSERT_TRUE(first);
    ASSERT_TRUE(QFile::remove(copy));
    EXPECT_EQ(TilebridgeLibrary::load(dir.filePath("program/../program/tilebridge.so")), first);
    TTilewire again(nullptr, copy);
    EXPECT_EQ(again.get_Version(), version);
    EXPECT_EQ(again.GetDiscret(0, 0, 0), 15654303);
}

TEST_F(Tilewire, TheVersionEntryNeverWritesPastItsBuffer)
{
    const TTilewire tiles(nullptr, kLibrary);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(tiles.tilebridgedllinfo(buffer, 5), 4);
    EXPECT_EQ(std::string(buffer, 6), std::string("Tile\0#", 6));
    EXPECT_EQ(tiles.tilebridgedllinfo(buffer, 0), 0);
    EXPECT_EQ(tiles.tilebridgedllinfo(nullptr, 100), 0);
}

TEST_F(Tilewire, CreateCompactCasheForwardsItsTwoTexts)
{
    const TTilewire tiles(nullptr, kLibrary);
    // Paths are the program's file names, Cyrillic ones included.
    const QString folder = dir.filePath("кэш");
    for (const auto &[z, x, y] : {std::tuple{1, 0, 1}, {3, 7, 2}}) {
        const QString path = QStringLiteral("%1/%2/%3/%4.png").arg(folder).arg(z).arg(x).arg(y);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TileServer::tilePng(z, x, y));
    }
    const QString tlz = dir.filePath("карта.tlz");
    EXPECT_EQ(tiles.CreateCompactCashe(QFile::encodeName(tlz).constData(),
                                       QFile::encodeName(folder).constData()),
              2);
    EXPECT_EQ(tileCount(tlz), 2);
    EXPECT_EQ(tiles.CreateCompactCashe(nullptr, nullptr), tilebridge::kTileBadArgument);
}

// What the map editor does when it shows tiles: connect the compact cache, find the level,
// fill the background picture, and disconnect.
TEST_F(Tilewire, TheEditorsTileRoundTrip)
{
    TileServer server;
    settings.setTileUrl(server.urlTemplate());
    const TTilewire tiles(nullptr, kLibrary);
    const QByteArray tlz = QFile::encodeName(dir.filePath("cache.tlz"));
    void *cache = tiles.ConnectToCashe(tlz.constData());
    ASSERT_NE(cache, nullptr);

    const float latitude = 55.75f, longitude = 37.62f;
    const std::int32_t s = 100 * 100 / 400; // discreteness 100 at zoom 400
    int z = 20;
    while (z >= 2 && tiles.GetDiscret(latitude, longitude, z) < s) --z;
    EXPECT_EQ(z, 18) << "the most detailed level not finer than a window pixel";

    QImage picture(64, 48, QImage::Format_RGB32);
    tilebridge::TileBitmap bitmap = TTilewire::BitmapOf(picture);
    const std::int32_t drawn = tiles.CreateRectangleBitmapDiscret(
        latitude, longitude, 64, 48, s, z, cache, tlz.constData(), 9, &bitmap, 0, 1, ":80::");
    EXPECT_GE(drawn, 1);
    EXPECT_EQ(tileCount(QFile::decodeName(tlz)), server.targets.size());
    // Each pixel shows the tile pixel under its centre, 25 cm of ground per pixel.
    const auto origin = tilebridge::worldPixel(latitude, longitude, z);
    const double step = s / *tilebridge::groundPerPixel(latitude, z);
    ASSERT_LT(step, 1.0);
    for (const auto &[i, j] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {31, 20}}) {
        const auto x = std::int64_t(origin->x + (i + 0.5) * step);
        const auto y = std::int64_t(origin->y + (j + 0.5) * step);
        EXPECT_EQ(picture.pixel(i, j),
                  qRgb(int(x % 256), int(y % 256), TileServer::tileBlue(z, x / 256, y / 256)))
            << i << "," << j;
    }

    // Misused arguments change nothing.
    picture.fill(Qt::black);
    const QImage before = picture.copy();
    int notACache = 0;
    struct Case {
        std::int32_t width, height, mapKind;
        void *cache;
        void *bitmap;
    };
    const Case cases[] = {{64, 48, 8, cache, &bitmap},   {65, 48, 9, cache, &bitmap},
                          {64, 48, 9, &notACache, &bitmap}, {64, 48, 9, cache, nullptr}};
    for (const Case &c : cases) {
        EXPECT_EQ(tiles.CreateRectangleBitmapDiscret(latitude, longitude, c.width, c.height, s, z,
                                                     c.cache, "", c.mapKind, c.bitmap, 0, 1, ""),
                  tilebridge::kTileBadArgument);
        EXPECT_EQ(picture, before);
    }

    EXPECT_EQ(tiles.DisconnectCashe(cache), 0);
    EXPECT_EQ(tiles.DisconnectCashe(cache), tilebridge::kTileBadArgument);
    EXPECT_EQ(tiles.DisconnectCashe(nullptr), tilebridge::kTileBadArgument);
}

// Downloads process events; code run meanwhile may disconnect the cache being filled.
TEST_F(Tilewire, ACacheDisconnectedDuringTheDownloadIsClosedAfterIt)
{
    TileServer server;
    settings.setTileUrl(server.urlTemplate());
    const TTilewire tiles(nullptr, kLibrary);
    const QString tlz = dir.filePath("cache.tlz");
    void *cache = tiles.ConnectToCashe(QFile::encodeName(tlz).constData());
    ASSERT_NE(cache, nullptr);
    int disconnected = 1;
    QTimer::singleShot(0, [&] { disconnected = tiles.DisconnectCashe(cache); });
    QImage picture(40, 30, QImage::Format_RGB32);
    tilebridge::TileBitmap bitmap = TTilewire::BitmapOf(picture);
    // Four tiles meet in the middle of the picture.
    const tiletest::Place place = tiletest::placeOf(1024 - 20, 1024 - 15, 3);
    const auto latitude = float(place.latitude), longitude = float(place.longitude);
    EXPECT_EQ(tiles.CreateRectangleBitmapDiscret(latitude, longitude, 40, 30,
                                                 tiles.GetDiscret(latitude, longitude, 3), 3,
                                                 cache, "", 9, &bitmap, 0, 1, ""),
              4);
    EXPECT_EQ(disconnected, 0) << "the disconnect ran during the download";
    EXPECT_EQ(tileCount(tlz), 4);
    EXPECT_EQ(tiles.DisconnectCashe(cache), tilebridge::kTileBadArgument);
}
