#include "platform/tilebridge/FolderTileCache.h"

#include "platform/files/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tilebridge {

QString FolderTileCache::tilePath(const TileKey &key) const
{
    return QStringLiteral("%1/%2/%3/%4.png").arg(m_folder).arg(key.z).arg(key.x).arg(key.y);
}

std::optional<QByteArray> FolderTileCache::read(const TileKey &key)
{
    QFile file(tilePath(key));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTileBytes) return std::nullopt;
    QByteArray data = file.read(kMaxTileBytes + 1);
    if (data.isEmpty() || data.size() > kMaxTileBytes) return std::nullopt;
    return data;
}

bool FolderTileCache::write(const TileKey &key, const QByteArray &data)
{
    if (data.size() > kMaxTileBytes) return false;
    const QString path = tilePath(key);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // A tile replaces the old file only once it is written whole.
    return files::writeFileAtomically(path, data);
}

} // namespace tilebridge
