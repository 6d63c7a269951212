#include "platform/tilebridge/CompactCache.h"
#include "platform/tilebridge/FolderTileCache.h"
#include "platform/tilebridge/MbTilesCache.h"
#include "platform/tilebridge/TilebridgeEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tilebridge;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Runs a query on the file directly and returns the first column of its rows as text.
QStringList query(const QString &path, const char *sql)
{
    QStringList rows;
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

class TileCaches : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString tlz = dir.filePath("cache.tlz");
};

} // namespace

TEST_F(TileCaches, CompactCacheIsAnMbTilesFileWithRowsFromTheSouth)
{
    {
        auto cache = MbTilesCache::open(tlz);
        ASSERT_TRUE(cache);
        EXPECT_TRUE(cache->write({3, 5, 1}, "tile-a"));
        EXPECT_TRUE(cache->write({3, 5, 1}, "tile-b")) << "a tile can be replaced";
        EXPECT_TRUE(cache->write({0, 0, 0}, "root"));
        EXPECT_EQ(cache->read({3, 5, 1}), QByteArray("tile-b"));
        EXPECT_FALSE(cache->read({3, 5, 2}));
    }
    EXPECT_EQ(query(tlz, "SELECT value FROM metadata WHERE name = 'format'"), QStringList{"png"});
    // Row 1 from the north of level 3 is row 6 from the south.
    EXPECT_EQ(query(tlz, "SELECT tile_row FROM tiles WHERE zoom_level = 3"), QStringList{"6"});
    EXPECT_EQ(query(tlz, "SELECT tile_data FROM tiles WHERE zoom_level = 3"),
              QStringList{"tile-b"});
    // Reopened, the tiles are still there and the metadata is not doubled.
    auto again = MbTilesCache::open(tlz);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->read({0, 0, 0}), QByteArray("root"));
    again.reset();
    EXPECT_EQ(query(tlz, "SELECT count(*) FROM metadata"), QStringList{"2"});
}

TEST_F(TileCaches, FilesThatAreNoTileCacheAreRefusedAndLeftAlone)
{
    const QByteArray text = "not a database at all, but some user's notes\n";
    ASSERT_TRUE(writeFile(tlz, text));
    EXPECT_FALSE(MbTilesCache::open(tlz));
    EXPECT_EQ(readAll(tlz), text);

    // A database whose tiles table has another shape.
    const QString other = dir.filePath("other.tlz");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE tiles (a TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_FALSE(MbTilesCache::open(other));

    EXPECT_FALSE(MbTilesCache::open(dir.filePath("missing-folder/cache.tlz")));
    EXPECT_FALSE(MbTilesCache::open(QString()));
    EXPECT_EQ(OpenCaches::connect(tlz), nullptr);
}

TEST_F(TileCaches, OversizedTilesAreNeitherKeptNorReadBack)
{
    const QByteArray big(kMaxTileBytes + 1, 'x');
    auto cache = MbTilesCache::open(tlz);
    ASSERT_TRUE(cache);
    EXPECT_FALSE(cache->write({1, 0, 0}, big));
    EXPECT_FALSE(cache->write({1, 0, 0}, QByteArray()));
    cache.reset();
    // Written by another tool, a huge tile is still not read.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(tlz).constData(), &db), SQLITE_OK);
    sqlite3_stmt *insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (1, 0, 1, ?1)", -1, &insert, nullptr),
              SQLITE_OK);
    sqlite3_bind_blob(insert, 1, big.constData(), int(big.size()), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    cache = MbTilesCache::open(tlz);
    ASSERT_TRUE(cache);
    EXPECT_FALSE(cache->read({1, 0, 0}));

    FolderTileCache folder(dir.filePath("tiles"));
    EXPECT_FALSE(folder.write({1, 0, 0}, big));
    ASSERT_TRUE(writeFile(folder.tilePath({1, 0, 1}), big));
    EXPECT_FALSE(folder.read({1, 0, 1}));
}

TEST_F(TileCaches, FolderCacheKeepsOneFilePerTile)
{
    FolderTileCache folder(dir.filePath("tiles"));
    EXPECT_EQ(folder.tilePath({12, 2475, 1283}), dir.filePath("tiles/12/2475/1283.png"));
    EXPECT_TRUE(folder.write({12, 2475, 1283}, "png"));
    EXPECT_EQ(readAll(dir.filePath("tiles/12/2475/1283.png")), QByteArray("png"));
    EXPECT_EQ(folder.read({12, 2475, 1283}), QByteArray("png"));
    EXPECT_FALSE(folder.read({12, 2475, 1284}));
    EXPECT_EQ(QDir(dir.filePath("tiles/12/2475")).entryList(QDir::Files),
              QStringList{"1283.png"}) << "no temporary file is left behind";
}

TEST_F(TileCaches, HandlesAreCheckedAgainstTheOpenCaches)
{
    void *handle = OpenCaches::connect(tlz);
    ASSERT_TRUE(handle);
    EXPECT_NE(OpenCaches::find(handle), nullptr);
    int notACache = 0;
    EXPECT_EQ(OpenCaches::find(&notACache), nullptr);
    EXPECT_EQ(OpenCaches::find(nullptr), nullptr);
    EXPECT_FALSE(OpenCaches::disconnect(&notACache));
    EXPECT_TRUE(OpenCaches::disconnect(handle));
    EXPECT_FALSE(OpenCaches::disconnect(handle)) << "a second disconnect changes nothing";
    EXPECT_EQ(OpenCaches::find(handle), nullptr);
}

TEST_F(TileCaches, PackingAFolderCopiesItsTilesOnly)
{
    FolderTileCache folder(dir.filePath("tiles"));
    ASSERT_TRUE(folder.write({1, 0, 1}, "a"));
    ASSERT_TRUE(folder.write({2, 3, 3}, "b"));
    // Names that are no tile: out of the level's range, not numbers, other suffixes.
    ASSERT_TRUE(writeFile(dir.filePath("tiles/1/2/0.png"), "outside"));
    ASSERT_TRUE(writeFile(dir.filePath("tiles/1/0/x.png"), "name"));
    ASSERT_TRUE(writeFile(dir.filePath("tiles/1/0/01.png"), "padded"));
    ASSERT_TRUE(writeFile(dir.filePath("tiles/1/0/0.jpg"), "suffix"));
    ASSERT_TRUE(writeFile(dir.filePath("tiles/99/0/0.png"), "level"));
    EXPECT_EQ(packFolder(tlz, dir.filePath("tiles")), 2);
    EXPECT_EQ(query(tlz, "SELECT tile_data FROM tiles ORDER BY zoom_level"),
              (QStringList{"a", "b"}));
    EXPECT_EQ(packFolder(tlz, dir.filePath("no-such-folder")), kTileBadArgument);
    EXPECT_EQ(packFolder(dir.filePath("nowhere/x.tlz"), dir.filePath("tiles")), kTileCacheFailed);
}
