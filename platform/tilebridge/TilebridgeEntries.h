// The entries of the tile library, shared by the library and the programs that load it.
// Texts are NUL-terminated; every buffer the library writes comes with its size in bytes and
// is never written past it. Results below 0 are failures (kTile* codes).
#pragma once

#include <cstdint>

namespace tilebridge {

// A picture the library draws into: width x height pixels of 0xFFRRGGBB, rows of
// bytesPerLine bytes (the layout of a 32-bit RGB QImage).
struct TileBitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerLine = 0;
    std::uint32_t *pixels = nullptr;
    // Written by the library: the tiles the picture needed that neither the cache nor the
    // tile server gave (so the caller can tell why places stay white).
    std::int32_t tilesMissing = 0;
};

// Failure codes.
inline constexpr std::int32_t kTileBadArgument = -1;
inline constexpr std::int32_t kTileTooLarge = -2;
inline constexpr std::int32_t kTileCacheFailed = -3;
inline constexpr std::int32_t kTileInternalError = -4;
// Tiles had to come from the tile server and none did (unreachable, refused, or no picture).
inline constexpr std::int32_t kTileDownloadFailed = -5;

// The map kind the editor asks for: the map of the tile address in the library's settings.
inline constexpr std::int32_t kStreetMap = 9;

// The radius of the sphere the tiles are drawn on (Web Mercator), in centimetres.
inline constexpr double kEarthRadiusCm = 637813700.0;

using DllInfoFn = std::int32_t (*)(char *buffer, std::int32_t bufferSize);
using GetBlockNumFn = std::int32_t (*)(std::int32_t *, std::int32_t *, std::int32_t *,
                                       std::int32_t *, std::int32_t, std::int32_t, std::int32_t);
using CreateRectangleBitmapFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t,
                                                 std::int32_t, std::int32_t, void *,
                                                 const char *, std::int32_t, void *,
                                                 std::uint8_t, std::uint8_t, const char *);
using GetBlockNameFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, char *buffer,
                                        std::int32_t bufferSize);
using GetBitmapCoordFn = std::int32_t (*)(std::int32_t *, std::int32_t *, float, float,
                                          std::int32_t);
using GetAngleCoordFn = std::int32_t (*)(float *, float *, std::int32_t, std::int32_t,
                                         std::int32_t);
using GetBlockImageFromHTTPFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t,
                                                 const char *, std::int32_t, std::uint8_t,
                                                 std::uint8_t, const char *, std::int32_t);
using GetBlockImageFromHTTPEXFn = std::int32_t (*)(void **, std::int32_t, std::int32_t,
                                                   std::int32_t, const char *, std::int32_t,
                                                   std::uint8_t, std::uint8_t, const char *,
                                                   std::int32_t);
using GetBlockMapFromHTTPEXFn = GetBlockImageFromHTTPEXFn;
using CloseHTTPFn = std::int32_t (*)(void **);
// Ground size of one tile pixel, in centimetres, at a latitude (north positive), longitude
// and zoom level 0..22; -1 for a place or level outside the map.
using GetDiscretFn = std::int32_t (*)(float latitude, float longitude, std::int32_t zoom);
// Fills `bitmap` (a TileBitmap of exactly width x height) with the map whose top-left pixel
// is at latitude, longitude and whose pixels cover cmPerPixel centimetres of ground, built
// from the tiles of `zoom`. Tiles come from the open compact cache `cache` when given, else
// from the cache folder `cachePath` ("" for none), else, when `cacheOnly` is 0, from the tile
// server named in the library's settings; downloaded tiles are kept in the cache when
// `keepDownloaded` is not 0. `proxy` is "host:port:user:password" (the password is the rest
// after the third colon; no proxy when the host is empty). Places without a tile stay white;
// their tiles are counted in the bitmap's tilesMissing. Returns the number of tiles drawn, or
// a failure code (the bitmap's pixels are unchanged then). Any thread may call it, one call
// at a time per cache handle; downloads wait in an event loop of the calling thread.
using CreateRectangleBitmapDiscretFn = std::int32_t (*)(
    float latitude, float longitude, std::int32_t width, std::int32_t height,
    std::int32_t cmPerPixel, std::int32_t zoom, void *cache, const char *cachePath,
    std::int32_t mapKind, void *bitmap, std::uint8_t cacheOnly, std::uint8_t keepDownloaded,
    const char *proxy);
// Creates (or adds to) the compact cache file `tlzPath` with the tiles of the cache folder
// `folderPath`; returns the number of tiles copied, or a failure code.
using CreateCompactCasheFn = std::int32_t (*)(const char *tlzPath, const char *folderPath);
// Opens the compact cache file, creating it when missing; null when it cannot be opened or is
// not a tile cache.
using ConnectToCasheFn = void *(*)(const char *path);
// Closes a cache opened by ConnectToCashe; 0, or kTileBadArgument for a handle that is not
// open (nothing happens then).
using DisconnectCasheFn = std::int32_t (*)(void *cache);
using GetBookMarkListFn = std::int32_t (*)(void *, void *list);
using NavigateOpenFn = void *(*)(const char *);
using NavigateCloseFn = std::int32_t (*)(void *);
using AddNavigateBookmarkFn = std::int32_t (*)(void *, std::int32_t, float, float, const char *);
using DeleteNavigateBookmarkFn = std::int32_t (*)(void *, std::int32_t);
using GetNavigateBookmarkFn = std::int32_t (*)(void *, std::int32_t, float *, float *,
                                               char *buffer, std::int32_t bufferSize);

inline constexpr char kDllInfo[] = "_tilebridgedllinfo";
inline constexpr char kGetBlockNum[] = "_GetBlockNum";
inline constexpr char kCreateRectangleBitmap[] = "_CreateRectangleBitmap";
inline constexpr char kGetBlockName[] = "_GetBlockName";
inline constexpr char kGetBitmapCoord[] = "_GetBitmapCoord";
inline constexpr char kGetAngleCoord[] = "_GetAngleCoord";
inline constexpr char kGetBlockImageFromHTTP[] = "_GetBlockImageFromHTTP";
inline constexpr char kGetBlockImageFromHTTPEX[] = "_GetBlockImageFromHTTPEX";
inline constexpr char kGetBlockMapFromHTTPEX[] = "_GetBlockMapFromHTTPEX";
inline constexpr char kCloseHTTP[] = "_CloseHTTP";
inline constexpr char kGetDiscret[] = "_GetDiscret";
inline constexpr char kCreateRectangleBitmapDiscret[] = "_CreateRectangleBitmapDiscret";
inline constexpr char kCreateCompactCashe[] = "_CreateCompactCashe";
inline constexpr char kConnectToCashe[] = "_ConnectToCashe";
inline constexpr char kDisconnectCashe[] = "_DisconnectCashe";
inline constexpr char kGetBookMarkList[] = "_GetBookMarkList";
inline constexpr char kNavigateOpen[] = "_NavigateOpen";
inline constexpr char kNavigateClose[] = "_NavigateClose";
inline constexpr char kAddNavigateBookmark[] = "_AddNavigateBookmark";
inline constexpr char kDeleteNavigateBookmark[] = "_DeleteNavigateBookmark";
inline constexpr char kGetNavigateBookmark[] = "_GetNavigateBookmark";

// The library's file name in the program's folder.
inline constexpr char kLibraryFileName[] = "tilebridge.so";

} // namespace tilebridge
