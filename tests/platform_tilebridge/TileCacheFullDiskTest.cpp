// Both tile caches on a disk that fills up: a tile that does not fit is reported unwritten,
// and the tiles cached before it read back as they were.
#include "platform/tilebridge/FolderTileCache.h"
#include "platform/tilebridge/MbTilesCache.h"
#include "tests/support/FailingDisk.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tilebridge;

namespace {

QByteArray tileBytes(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char(seed + i * 13 + (i >> 8));
    return bytes;
}

TEST(TileCachesOnAFullDisk, ATileThatDoesNotFitLeavesTheCachedOnesAsTheyWere)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        std::function<std::unique_ptr<TileStore>()> open;
    } caches[] = {
        {"folder", [&dir] { return std::make_unique<FolderTileCache>(dir.filePath("tiles")); }},
        {"compact", [&dir] { return std::unique_ptr<TileStore>(MbTilesCache::open(dir.filePath("cache.tlz"))); }},
    };
    const TileKey kept{3, 2, 1};
    const QByteArray keptBytes = tileBytes(5000, 'k');
    for (const auto &c : caches) {
        SCOPED_TRACE(c.name);
        {
            const std::unique_ptr<TileStore> cache = c.open();
            ASSERT_TRUE(cache);
            ASSERT_TRUE(cache->write(kept, keptBytes));
        }
        for (const std::int64_t limit : {std::int64_t(0), std::int64_t(3000), std::int64_t(4096), std::int64_t(16384)}) {
            SCOPED_TRACE(limit);
            // Over the kept tile and beside it, a tile larger than the room left.
            for (const TileKey key : {kept, TileKey{3, 2, 2}}) {
                const std::unique_ptr<TileStore> cache = c.open();
                ASSERT_TRUE(cache);
                bool written;
                {
                    FailingDisk disk(limit);
                    written = cache->write(key, tileBytes(40000, 'n'));
                }
                EXPECT_FALSE(written);
            }
            const std::unique_ptr<TileStore> cache = c.open();
            ASSERT_TRUE(cache);
            EXPECT_EQ(cache->read(kept), keptBytes);
            EXPECT_FALSE(cache->read(TileKey{3, 2, 2}));
        }
    }
}

} // namespace
