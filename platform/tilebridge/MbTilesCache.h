// The compact cache file: an SQLite database in the MBTiles layout (tables metadata and
// tiles, rows counted from the south), so other map tools can read and fill it too.
#pragma once

#include "platform/tilebridge/TileStore.h"

#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace tilebridge {

class MbTilesCache : public TileStore
{
public:
    // The cache file at `path`, created when missing; nullptr when it cannot be opened or
    // holds something other than a tile cache.
    static std::unique_ptr<MbTilesCache> open(const QString &path);
    ~MbTilesCache() override;

    std::optional<QByteArray> read(const TileKey &key) override;
    bool write(const TileKey &key, const QByteArray &data) override;

private:
    MbTilesCache() = default;
    bool prepare();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_select = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

} // namespace tilebridge
