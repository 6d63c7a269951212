#include "platform/tilebridge/MbTilesCache.h"

#include "platform/tilebridge/TileMath.h"

#include <QFile>

#include <sqlite3.h>

#include <array>

namespace tilebridge {

namespace {

constexpr int kBusyTimeoutMs = 2000;

// Runs one statement that returns no rows.
bool execute(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    int rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

// MBTiles counts rows from the south.
std::int64_t mbTilesRow(const TileKey &key)
{
    return tilesPerSide(key.z) - 1 - key.y;
}

bool bindKey(sqlite3_stmt *statement, const TileKey &key)
{
    return sqlite3_bind_int(statement, 1, key.z) == SQLITE_OK
        && sqlite3_bind_int64(statement, 2, key.x) == SQLITE_OK
        && sqlite3_bind_int64(statement, 3, mbTilesRow(key)) == SQLITE_OK;
}

} // namespace

std::unique_ptr<MbTilesCache> MbTilesCache::open(const QString &path)
{
    if (path.isEmpty()) return nullptr;
    std::unique_ptr<MbTilesCache> cache(new MbTilesCache);
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &cache->m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_busy_timeout(cache->m_db, kBusyTimeoutMs);
    if (!cache->prepare()) return nullptr;
    return cache;
}

bool MbTilesCache::prepare()
{
    static constexpr std::array kSchema = {
        "CREATE TABLE IF NOT EXISTS metadata (name TEXT, value TEXT)",
        "CREATE TABLE IF NOT EXISTS tiles (zoom_level INTEGER, tile_column INTEGER, "
        "tile_row INTEGER, tile_data BLOB)",
        "CREATE UNIQUE INDEX IF NOT EXISTS tile_index ON tiles (zoom_level, tile_column, "
        "tile_row)",
        "INSERT INTO metadata (name, value) SELECT 'format', 'png' WHERE NOT EXISTS "
        "(SELECT 1 FROM metadata WHERE name = 'format')",
        "INSERT INTO metadata (name, value) SELECT 'name', 'Tilebridge cache' WHERE NOT EXISTS "
        "(SELECT 1 FROM metadata WHERE name = 'name')",
    };
    for (const char *sql : kSchema)
        if (!execute(m_db, sql)) return false;
    return sqlite3_prepare_v2(m_db,
                              "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND "
                              "tile_column = ?2 AND tile_row = ?3",
                              -1, &m_select, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(m_db,
                              "INSERT OR REPLACE INTO tiles (zoom_level, tile_column, tile_row, "
                              "tile_data) VALUES (?1, ?2, ?3, ?4)",
                              -1, &m_insert, nullptr)
            == SQLITE_OK;
}

MbTilesCache::~MbTilesCache()
{
    sqlite3_finalize(m_select);
    sqlite3_finalize(m_insert);
    sqlite3_close(m_db);
}

std::optional<QByteArray> MbTilesCache::read(const TileKey &key)
{
    std::optional<QByteArray> tile;
    if (bindKey(m_select, key) && sqlite3_step(m_select) == SQLITE_ROW
        && sqlite3_column_type(m_select, 0) == SQLITE_BLOB) {
        const int size = sqlite3_column_bytes(m_select, 0);
        const void *data = sqlite3_column_blob(m_select, 0);
        if (data && size > 0 && size <= kMaxTileBytes)
            tile = QByteArray(static_cast<const char *>(data), size);
    }
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    return tile;
}

bool MbTilesCache::write(const TileKey &key, const QByteArray &data)
{
    if (data.isEmpty() || data.size() > kMaxTileBytes) return false;
    const bool done = bindKey(m_insert, key)
        && sqlite3_bind_blob(m_insert, 4, data.constData(), int(data.size()), SQLITE_TRANSIENT)
            == SQLITE_OK
        && sqlite3_step(m_insert) == SQLITE_DONE;
    sqlite3_reset(m_insert);
    sqlite3_clear_bindings(m_insert);
    return done;
}

} // namespace tilebridge
