#include "platform/tilebridge/RectangleMap.h"

#include "platform/tilebridge/TileMath.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace tilebridge {

namespace {

constexpr int kMaxTileImageSide = 1024;

using TileImages = std::map<std::pair<std::int64_t, std::int64_t>, QImage>;

// The tile as a 256-pixel square of 0xFFRRGGBB; null for data that is not a picture.
QImage decodeTile(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxTileImageSide || size.height() > kMaxTileImageSide)
        return QImage();
    QImage image = reader.read();
    if (image.isNull()) return QImage();
    if (image.size() != QSize(kTileSize, kTileSize))
        image = image.scaled(kTileSize, kTileSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

std::int64_t floorDiv(double value) { return std::int64_t(std::floor(value / kTileSize)); }

bool validBitmap(const TileBitmap &bitmap)
{
    return bitmap.pixels && bitmap.width >= 1 && bitmap.height >= 1
        && bitmap.width <= kMaxBitmapSide && bitmap.height <= kMaxBitmapSide
        && std::int64_t(bitmap.bytesPerLine) >= std::int64_t(bitmap.width) * 4
        && bitmap.bytesPerLine % 4 == 0;
}

// Takes the tiles in `keys` from the cache, then the missing ones from the server; the
// number of tiles asked of the server.
std::size_t collectTiles(const std::vector<TileKey> &keys, const TileSource &source, TileImages &images)
{
    std::vector<TileRequest> downloads;
    for (const TileKey &key : keys) {
        if (source.store) {
            if (const auto data = source.store->read(key)) {
                QImage image = decodeTile(*data);
                if (!image.isNull()) {
                    images[{key.x, key.y}] = std::move(image);
                    continue;
                }
            }
        }
        if (source.download && source.fetcher) {
            const QUrl url = source.settings.tileUrl(key);
            if (url.isValid()) downloads.push_back({key, url, {}});
        }
    }
    if (downloads.empty()) return 0;
    source.fetcher->fetch(downloads);
    for (const TileRequest &download : downloads) {
        QImage image = decodeTile(download.data);
        if (image.isNull()) continue;
        // Only what reads as a picture is kept.
        if (source.store && source.keepDownloaded) source.store->write(download.key, download.data);
        images[{download.key.x, download.key.y}] = std::move(image);
    }
    return downloads.size();
}

} // namespace

std::int32_t drawRectangle(const RectangleRequest &request, TileBitmap &bitmap,
                           const TileSource &source)
{
    bitmap.tilesMissing = 0;
    if (!validBitmap(bitmap) || request.cmPerPixel < 1) return kTileBadArgument;
    const auto origin = worldPixel(request.latitude, request.longitude, request.zoom);
    const auto ground = groundPerPixel(request.latitude, request.zoom);
    if (!origin || !ground) return kTileBadArgument;
    // Tile pixels per bitmap pixel; each bitmap pixel shows the tile pixel under its centre.
    const double step = double(request.cmPerPixel) / *ground;
    const std::int64_t side = tilesPerSide(request.zoom);
    const std::int64_t firstX = floorDiv(origin->x + 0.5 * step);
    const std::int64_t lastX = floorDiv(origin->x + (bitmap.width - 0.5) * step);
    const std::int64_t firstY = std::max<std::int64_t>(0, floorDiv(origin->y + 0.5 * step));
    const std::int64_t lastY = std::min(side - 1, floorDiv(origin->y + (bitmap.height - 0.5) * step));
    const std::int64_t columns = lastX - firstX + 1;
    const std::int64_t rows = std::max<std::int64_t>(0, lastY - firstY + 1);
    if (columns > kMaxTilesPerPicture || columns * rows > kMaxTilesPerPicture)
        return kTileTooLarge;

    // Longitudes wrap around; a column met twice is one tile.
    auto wrap = [side](std::int64_t x) { return ((x % side) + side) % side; };
    std::vector<TileKey> keys;
    std::set<std::pair<std::int64_t, std::int64_t>> seen;
    for (std::int64_t y = firstY; y <= lastY; ++y)
        for (std::int64_t x = firstX; x <= lastX; ++x)
            if (seen.emplace(wrap(x), y).second)
                keys.push_back({request.zoom, wrap(x), y});
    TileImages images;
    const std::size_t asked = collectTiles(keys, source, images);
    bitmap.tilesMissing = std::int32_t(keys.size() - images.size());
    if (asked > 0 && images.empty()) return kTileDownloadFailed;

    auto *base = reinterpret_cast<std::uint8_t *>(bitmap.pixels);
    for (std::int32_t j = 0; j < bitmap.height; ++j) {
        auto *line = reinterpret_cast<std::uint32_t *>(base + std::int64_t(j) * bitmap.bytesPerLine);
        const double worldY = origin->y + (j + 0.5) * step;
        const std::int64_t tileY = floorDiv(worldY);
        const int pixelY = std::clamp(int(worldY - double(tileY) * kTileSize), 0, kTileSize - 1);
        std::int64_t currentX = -1;
        const QImage *current = nullptr;
        for (std::int32_t i = 0; i < bitmap.width; ++i) {
            const double worldX = origin->x + (i + 0.5) * step;
            const std::int64_t tileX = floorDiv(worldX);
            if (tileX != currentX || i == 0) {
                currentX = tileX;
                const auto it = images.find({wrap(tileX), tileY});
                current = it == images.end() ? nullptr : &it->second;
            }
            if (!current || tileY < 0 || tileY >= side) {
                line[i] = kNoTileColor;
                continue;
            }
            const int pixelX = std::clamp(int(worldX - double(tileX) * kTileSize), 0, kTileSize - 1);
            line[i] = reinterpret_cast<const std::uint32_t *>(current->constScanLine(pixelY))[pixelX];
        }
    }
    return std::int32_t(images.size());
}

} // namespace tilebridge
