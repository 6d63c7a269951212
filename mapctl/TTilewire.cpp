#include "mapctl/TTilewire.h"

#include "platform/tilebridge/TilebridgeLibrary.h"
#include "platform/vcl/VclComponent.h"

#include <cstring>
#include <vector>

using namespace tilebridge;

namespace {

constexpr std::int32_t kVersionBufferSize = 256;
constexpr std::int32_t kMissing = -1;

// The entry's result, or `failure` when the library lacks the entry.
template<typename Fn, typename Result, typename... Args>
Result forward(Fn entry, Result failure, Args... args)
{
    return entry ? entry(args...) : failure;
}

} // namespace

TTilewire::TTilewire(QObject *owner, const QString &libraryPath) : QObject(owner)
{
    if (owner) vcl::InsertComponent(owner, this);
    const TilebridgeLibrary *library = TilebridgeLibrary::load(
        libraryPath.isEmpty() ? tilebridge::defaultLibraryPath() : libraryPath);
    if (!library) return;
    m_loaded = true;
    m_dllInfo = library->entry<DllInfoFn>(kDllInfo);
    m_getBlockNum = library->entry<GetBlockNumFn>(kGetBlockNum);
    m_createRectangleBitmap = library->entry<CreateRectangleBitmapFn>(kCreateRectangleBitmap);
    m_getBlockName = library->entry<GetBlockNameFn>(kGetBlockName);
    m_getBitmapCoord = library->entry<GetBitmapCoordFn>(kGetBitmapCoord);
    m_getAngleCoord = library->entry<GetAngleCoordFn>(kGetAngleCoord);
    m_getBlockImageFromHTTP = library->entry<GetBlockImageFromHTTPFn>(kGetBlockImageFromHTTP);
    m_getBlockImageFromHTTPEX =
        library->entry<GetBlockImageFromHTTPEXFn>(kGetBlockImageFromHTTPEX);
    m_getBlockMapFromHTTPEX = library->entry<GetBlockMapFromHTTPEXFn>(kGetBlockMapFromHTTPEX);
    m_closeHTTP = library->entry<CloseHTTPFn>(kCloseHTTP);
    m_getDiscret = library->entry<GetDiscretFn>(kGetDiscret);
    m_createRectangleBitmapDiscret =
        library->entry<CreateRectangleBitmapDiscretFn>(kCreateRectangleBitmapDiscret);
    m_createCompactCashe = library->entry<CreateCompactCasheFn>(kCreateCompactCashe);
    m_connectToCashe = library->entry<ConnectToCasheFn>(kConnectToCashe);
    m_disconnectCashe = library->entry<DisconnectCasheFn>(kDisconnectCashe);
    m_getBookMarkList = library->entry<GetBookMarkListFn>(kGetBookMarkList);
    m_navigateOpen = library->entry<NavigateOpenFn>(kNavigateOpen);
    m_navigateClose = library->entry<NavigateCloseFn>(kNavigateClose);
    m_addNavigateBookmark = library->entry<AddNavigateBookmarkFn>(kAddNavigateBookmark);
    m_deleteNavigateBookmark = library->entry<DeleteNavigateBookmarkFn>(kDeleteNavigateBookmark);
    m_getNavigateBookmark = library->entry<GetNavigateBookmarkFn>(kGetNavigateBookmark);
}

std::string TTilewire::get_Version() const
{
    if (!m_loaded) return LibraryMissingText;
    if (!m_dllInfo) return NoVersionEntryText;
    std::vector<char> buffer(kVersionBufferSize, 0);
    m_dllInfo(buffer.data(), kVersionBufferSize);
    return std::string(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
}

TileBitmap TTilewire::BitmapOf(QImage &image)
{
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    TileBitmap bitmap;
    if (image.isNull()) return bitmap;
    bitmap.width = image.width();
    bitmap.height = image.height();
    bitmap.bytesPerLine = std::int32_t(image.bytesPerLine());
    bitmap.pixels = reinterpret_cast<std::uint32_t *>(image.bits());
    return bitmap;
}

std::int32_t TTilewire::tilebridgedllinfo(char *buffer, std::int32_t bufferSize) const
{
    return forward(m_dllInfo, kMissing, buffer, bufferSize);
}

std::int32_t TTilewire::GetBlockNum(std::int32_t *a, std::int32_t *b, std::int32_t *c,
                                    std::int32_t *d, std::int32_t e, std::int32_t f,
                                    std::int32_t g) const
{
    return forward(m_getBlockNum, kMissing, a, b, c, d, e, f, g);
}

std::int32_t TTilewire::CreateRectangleBitmap(std::int32_t a, std::int32_t b, std::int32_t c,
                                              std::int32_t d, std::int32_t e, void *f,
                                              const char *g, std::int32_t h, void *i,
                                              std::uint8_t j, std::uint8_t k,
                                              const char *l) const
{
    return forward(m_createRectangleBitmap, kMissing, a, b, c, d, e, f, g, h, i, j, k, l);
}

std::int32_t TTilewire::GetBlockName(std::int32_t a, std::int32_t b, std::int32_t c,
                                     char *buffer, std::int32_t bufferSize) const
{
    return forward(m_getBlockName, kMissing, a, b, c, buffer, bufferSize);
}

std::int32_t TTilewire::GetBitmapCoord(std::int32_t *a, std::int32_t *b, float c, float d,
                                       std::int32_t e) const
{
    return forward(m_getBitmapCoord, kMissing, a, b, c, d, e);
}

std::int32_t TTilewire::GetAngleCoord(float *a, float *b, std::int32_t c, std::int32_t d,
                                      std::int32_t e) const
{
    return forward(m_getAngleCoord, kMissing, a, b, c, d, e);
}

std::int32_t TTilewire::GetBlockImageFromHTTP(std::int32_t a, std::int32_t b, std::int32_t c,
                                              const char *d, std::int32_t e, std::uint8_t f,
                                              std::uint8_t g, const char *h,
                                              std::int32_t i) const
{
    return forward(m_getBlockImageFromHTTP, kMissing, a, b, c, d, e, f, g, h, i);
}

std::int32_t TTilewire::GetBlockImageFromHTTPEX(void **a, std::int32_t b, std::int32_t c,
                                                std::int32_t d, const char *e, std::int32_t f,
                                                std::uint8_t g, std::uint8_t h, const char *i,
                                                std::int32_t j) const
{
    return forward(m_getBlockImageFromHTTPEX, kMissing, a, b, c, d, e, f, g, h, i, j);
}

std::int32_t TTilewire::GetBlockMapFromHTTPEX(void **a, std::int32_t b, std::int32_t c,
                                              std::int32_t d, const char *e, std::int32_t f,
                                              std::uint8_t g, std::uint8_t h, const char *i,
                                              std::int32_t j) const
{
    return forward(m_getBlockMapFromHTTPEX, kMissing, a, b, c, d, e, f, g, h, i, j);
}

std::int32_t TTilewire::CloseHTTP(void **a) const
{
    return forward(m_closeHTTP, kMissing, a);
}

std::int32_t TTilewire::GetDiscret(float latitude, float longitude, std::int32_t zoom) const
{
    return forward(m_getDiscret, kMissing, latitude, longitude, zoom);
}

std::int32_t TTilewire::CreateRectangleBitmapDiscret(float latitude, float longitude,
                                                     std::int32_t width, std::int32_t height,
                                                     std::int32_t cmPerPixel,
                                                     std::int32_t zoom, void *cache,
                                                     const char *cachePath,
                                                     std::int32_t mapKind, void *bitmap,
                                                     std::uint8_t cacheOnly,
                                                     std::uint8_t caching,
                                                     const char *proxy) const
{
    return forward(m_createRectangleBitmapDiscret, kMissing, latitude, longitude, width, height,
                   cmPerPixel, zoom, cache, cachePath, mapKind, bitmap, cacheOnly, caching,
                   proxy);
}

std::int32_t TTilewire::CreateCompactCashe(const char *tlzPath, const char *folderPath) const
{
    return forward(m_createCompactCashe, kMissing, tlzPath, folderPath);
}

void *TTilewire::ConnectToCashe(const char *path) const
{
    return forward(m_connectToCashe, static_cast<void *>(nullptr), path);
}

std::int32_t TTilewire::DisconnectCashe(void *cache) const
{
    return forward(m_disconnectCashe, kMissing, cache);
}

std::int32_t TTilewire::GetBookMarkList(void *a, TStrings *list) const
{
    return forward(m_getBookMarkList, kMissing, a, static_cast<void *>(list));
}

void *TTilewire::NavigateOpen(const char *a) const
{
    return forward(m_navigateOpen, static_cast<void *>(nullptr), a);
}

std::int32_t TTilewire::NavigateClose(void *a) const
{
    return forward(m_navigateClose, kMissing, a);
}

std::int32_t TTilewire::AddNavigateBookmark(void *a, std::int32_t b, float c, float d,
                                            const char *e) const
{
    return forward(m_addNavigateBookmark, kMissing, a, b, c, d, e);
}

std::int32_t TTilewire::DeleteNavigateBookmark(void *a, std::int32_t b) const
{
    return forward(m_deleteNavigateBookmark, kMissing, a, b);
}

std::int32_t TTilewire::GetNavigateBookmark(void *a, std::int32_t b, float *c, float *d,
                                            char *buffer, std::int32_t bufferSize) const
{
    return forward(m_getNavigateBookmark, kMissing, a, b, c, d, buffer, bufferSize);
}
