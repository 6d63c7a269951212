#include "platform/tilebridge/CompactCache.h"

#include "platform/tilebridge/FolderTileCache.h"
#include "platform/tilebridge/TileMath.h"
#include "platform/tilebridge/TilebridgeEntries.h"

#include <QDir>

#include <map>
#include <mutex>

namespace tilebridge {

namespace {

// Pictures may be drawn on other threads than the one that connects and disconnects.
std::mutex &openCachesLock()
{
    static std::mutex lock;
    return lock;
}

std::map<void *, std::shared_ptr<MbTilesCache>> &openCaches()
{
    static std::map<void *, std::shared_ptr<MbTilesCache>> caches;
    return caches;
}

// The numbered entries of a folder level, in range 0..limit-1.
std::vector<std::int64_t> numbered(const QDir &dir, QDir::Filters filter, std::int64_t limit,
                                   const QString &suffix = QString())
{
    std::vector<std::int64_t> numbers;
    for (const QString &name : dir.entryList(filter, QDir::Name)) {
        if (!name.endsWith(suffix)) continue;
        bool ok = false;
        const qlonglong n = name.chopped(suffix.size()).toLongLong(&ok);
        if (ok && n >= 0 && n < limit && QString::number(n) + suffix == name) numbers.push_back(n);
    }
    return numbers;
}

} // namespace

void *OpenCaches::connect(const QString &path)
{
    std::shared_ptr<MbTilesCache> cache = MbTilesCache::open(path);
    if (!cache) return nullptr;
    void *handle = cache.get();
    const std::lock_guard guard(openCachesLock());
    openCaches().emplace(handle, std::move(cache));
    return handle;
}

bool OpenCaches::disconnect(void *handle)
{
    std::shared_ptr<MbTilesCache> closing;
    const std::lock_guard guard(openCachesLock());
    const auto it = openCaches().find(handle);
    if (it == openCaches().end()) return false;
    // Closed outside the list's lock when this was its last user.
    closing = std::move(it->second);
    openCaches().erase(it);
    return true;
}

std::shared_ptr<MbTilesCache> OpenCaches::find(void *handle)
{
    const std::lock_guard guard(openCachesLock());
    const auto it = openCaches().find(handle);
    return it == openCaches().end() ? nullptr : it->second;
}

std::int32_t packFolder(const QString &tlzPath, const QString &folderPath)
{
    const QDir root(folderPath);
    if (folderPath.isEmpty() || !root.exists()) return kTileBadArgument;
    const std::unique_ptr<MbTilesCache> target = MbTilesCache::open(tlzPath);
    if (!target) return kTileCacheFailed;
    FolderTileCache folder(folderPath);
    std::int32_t copied = 0;
    const auto dirs = QDir::Dirs | QDir::NoDotAndDotDot;
    for (const std::int64_t z : numbered(root, dirs, kMaxZoom + 1)) {
        const QDir level(root.filePath(QString::number(z)));
        for (const std::int64_t x : numbered(level, dirs, tilesPerSide(int(z)))) {
            const QDir column(level.filePath(QString::number(x)));
            for (const std::int64_t y :
                 numbered(column, QDir::Files, tilesPerSide(int(z)), QStringLiteral(".png"))) {
                const TileKey key{int(z), x, y};
                const auto data = folder.read(key);
                if (!data) continue;
                if (!target->write(key, *data)) return kTileCacheFailed;
                if (++copied == INT32_MAX) return copied;
            }
        }
    }
    return copied;
}

} // namespace tilebridge
