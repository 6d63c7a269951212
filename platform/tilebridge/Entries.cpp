// The exported entries of the tile library. They check their arguments, never write past the
// sizes they are given, and let no exception leave the library.
#include "platform/tilebridge/CompactCache.h"
#include "platform/tilebridge/FolderTileCache.h"
#include "platform/tilebridge/RectangleMap.h"
#include "platform/tilebridge/TileMath.h"
#include "platform/tilebridge/TilebridgeEntries.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <string_view>

#define TILEBRIDGE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace tilebridge;

constexpr std::string_view kVersion = "Tilebridge 1.0 (XYZ tiles, folder and MBTiles caches)";

// Paths come as the program's 8-bit file names.
QString pathOf(const char *text)
{
    return text ? QFile::decodeName(QByteArray(text)) : QString();
}

template<typename Result, typename Body>
Result guarded(Result failure, Body body)
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

} // namespace

TILEBRIDGE_EXPORT std::int32_t _tilebridgedllinfo(char *buffer, std::int32_t bufferSize)
{
    if (!buffer || bufferSize <= 0) return 0;
    const std::size_t n = std::min<std::size_t>(kVersion.size(), std::size_t(bufferSize - 1));
    std::memcpy(buffer, kVersion.data(), n);
    buffer[n] = 0;
    return std::int32_t(n);
}

TILEBRIDGE_EXPORT std::int32_t _GetDiscret(float latitude, float longitude, std::int32_t zoom)
{
    return discret(latitude, longitude, zoom);
}

TILEBRIDGE_EXPORT std::int32_t _CreateRectangleBitmapDiscret(
    float latitude, float longitude, std::int32_t width, std::int32_t height,
    std::int32_t cmPerPixel, std::int32_t zoom, void *cache, const char *cachePath,
    std::int32_t mapKind, void *bitmap, std::uint8_t cacheOnly, std::uint8_t keepDownloaded,
    const char *proxy)
{
    return guarded(kTileInternalError, [&]() -> std::int32_t {
        if (!bitmap || mapKind != kStreetMap) return kTileBadArgument;
        auto &target = *static_cast<TileBitmap *>(bitmap);
        if (target.width != width || target.height != height) return kTileBadArgument;
        const std::shared_ptr<MbTilesCache> compact = cache ? OpenCaches::find(cache) : nullptr;
        if (cache && !compact) return kTileBadArgument;
        const QString folderPath = pathOf(cachePath);
        FolderTileCache folder(folderPath);
        const TileFetcher fetcher(ProxyTarget::parse(QByteArray(proxy ? proxy : "")));
        TileSource source;
        source.store = compact ? static_cast<TileStore *>(compact.get())
                               : (folderPath.isEmpty() ? nullptr : &folder);
        source.keepDownloaded = keepDownloaded != 0;
        source.download = cacheOnly == 0;
        if (source.download) source.settings = TileSettings::load();
        source.fetcher = &fetcher;
        return drawRectangle({latitude, longitude, cmPerPixel, zoom}, target, source);
    });
}

TILEBRIDGE_EXPORT std::int32_t _CreateCompactCashe(const char *tlzPath, const char *folderPath)
{
    return guarded(kTileInternalError,
                   [&] { return packFolder(pathOf(tlzPath), pathOf(folderPath)); });
}

TILEBRIDGE_EXPORT void *_ConnectToCashe(const char *path)
{
    return guarded<void *>(nullptr, [&] { return OpenCaches::connect(pathOf(path)); });
}

TILEBRIDGE_EXPORT std::int32_t _DisconnectCashe(void *cache)
{
    return guarded(kTileInternalError,
                   [&] { return OpenCaches::disconnect(cache) ? 0 : kTileBadArgument; });
}
