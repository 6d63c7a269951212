// The compact tile cache file (".tlz"), which a person may take from anywhere: whatever the
// file holds, opening it either refuses it or gives a cache whose tiles read back within the
// size limit, and in a file that is a sound database a tile written reads back as written
// (in a damaged one the database itself may answer with another row: that only shows a
// wrong tile, it reads nothing out of bounds).
#include "FuzzCheck.h"

#include "platform/tilebridge/MbTilesCache.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdint>
#include <cstring>

namespace {

// Whether SQLite finds the file's structure sound.
bool isSoundDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    bool sound = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            const auto *answer = reinterpret_cast<const char *>(sqlite3_column_text(check, 0));
            sound = answer && std::strcmp(answer, "ok") == 0;
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return sound;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    fuzz::check(folder.isValid(), "a folder for the cache file");
    const QString path = folder.filePath(QStringLiteral("cache.tlz"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    {
        QFile file(path);
        fuzz::check(file.open(QIODevice::WriteOnly), "the cache file is written");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    std::unique_ptr<tilebridge::MbTilesCache> cache = tilebridge::MbTilesCache::open(path);
    if (!cache) return 0;
    for (int z = 0; z <= 2; ++z)
        for (std::int64_t x = 0; x < (std::int64_t(1) << z); ++x)
            for (std::int64_t y = 0; y < (std::int64_t(1) << z); ++y)
                if (const auto tile = cache->read({z, x, y}))
                    fuzz::check(!tile->isEmpty() && tile->size() <= tilebridge::kMaxTileBytes,
                                "a tile read is within the size limit");
    (void)cache->read({30, 1 << 29, 1 << 29});

    const QByteArray tile("\x89PNG tile bytes", 15);
    if (cache->write({3, 5, 2}, tile) && isSoundDatabase(path))
        fuzz::check(cache->read({3, 5, 2}) == tile, "a tile written to a sound cache reads back as written");
    return 0;
}
