// The cache folder: one file <folder>/<z>/<x>/<y>.png per tile, written whole or not at all.
#pragma once

#include "platform/tilebridge/TileStore.h"

#include <QString>

namespace tilebridge {

class FolderTileCache : public TileStore
{
public:
    explicit FolderTileCache(QString folder) : m_folder(std::move(folder)) {}

    QString tilePath(const TileKey &key) const;

    std::optional<QByteArray> read(const TileKey &key) override;
    bool write(const TileKey &key, const QByteArray &data) override;

private:
    QString m_folder;
};

} // namespace tilebridge
