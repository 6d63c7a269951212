// The wrapper around the tile library: loads it once from the program's folder, looks up
// its entries and forwards each call to its entry unchanged. Without the library only
// get_Version answers (with the text callers compare against); a method whose entry is
// missing does nothing and returns its failure value instead of calling nowhere.
#pragma once

#include "platform/tilebridge/TilebridgeEntries.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

class TStrings;

class TTilewire : public QObject
{
public:
    static constexpr char LibraryMissingText[] = "Library Tilebridge.dll inaccessible";
    static constexpr char NoVersionEntryText[] = "Function tilebridgedllinfo not found";

    // Loads the library from `libraryPath` (the program's folder unless given).
    explicit TTilewire(QObject *owner = nullptr, const QString &libraryPath = QString());

    bool isLoaded() const { return m_loaded; }

    // The published read-only DllVersion.
    std::string get_Version() const;
    std::string DllVersion() const { return get_Version(); }

    // A picture the library can draw into: the pixels of a 32-bit RGB image, which must stay
    // alive and unresized while the library draws.
    static tilebridge::TileBitmap BitmapOf(QImage &image);

    std::int32_t tilebridgedllinfo(char *buffer, std::int32_t bufferSize) const;
    std::int32_t GetBlockNum(std::int32_t *a, std::int32_t *b, std::int32_t *c, std::int32_t *d,
                             std::int32_t e, std::int32_t f, std::int32_t g) const;
    std::int32_t CreateRectangleBitmap(std::int32_t a, std::int32_t b, std::int32_t c,
                                       std::int32_t d, std::int32_t e, void *f, const char *g,
                                       std::int32_t h, void *i, std::uint8_t j, std::uint8_t k,
                                       const char *l) const;
    std::int32_t GetBlockName(std::int32_t a, std::int32_t b, std::int32_t c, char *buffer,
                              std::int32_t bufferSize) const;
    std::int32_t GetBitmapCoord(std::int32_t *a, std::int32_t *b, float c, float d,
                                std::int32_t e) const;
    std::int32_t GetAngleCoord(float *a, float *b, std::int32_t c, std::int32_t d,
                               std::int32_t e) const;
    std::int32_t GetBlockImageFromHTTP(std::int32_t a, std::int32_t b, std::int32_t c,
                                       const char *d, std::int32_t e, std::uint8_t f,
                                       std::uint8_t g, const char *h, std::int32_t i) const;
    std::int32_t GetBlockImageFromHTTPEX(void **a, std::int32_t b, std::int32_t c,
                                         std::int32_t d, const char *e, std::int32_t f,
                                         std::uint8_t g, std::uint8_t h, const char *i,
                                         std::int32_t j) const;
    std::int32_t GetBlockMapFromHTTPEX(void **a, std::int32_t b, std::int32_t c, std::int32_t d,
                                       const char *e, std::int32_t f, std::uint8_t g,
                                       std::uint8_t h, const char *i, std::int32_t j) const;
    std::int32_t CloseHTTP(void **a) const;
    // -1 without the entry.
    std::int32_t GetDiscret(float latitude, float longitude, std::int32_t zoom) const;
    // The entry's result: the tiles drawn, or a failure code below 0 (also without the
    // entry), which the caller reports as the failed fetch.
    std::int32_t CreateRectangleBitmapDiscret(float latitude, float longitude,
                                              std::int32_t width, std::int32_t height,
                                              std::int32_t cmPerPixel, std::int32_t zoom,
                                              void *cache, const char *cachePath,
                                              std::int32_t mapKind, void *bitmap,
                                              std::uint8_t cacheOnly, std::uint8_t caching,
                                              const char *proxy) const;
    // The entry of CreateRectangleBitmapDiscret (none without it), for a call on another
    // thread: the library stays loaded while the program runs, so it outlives this wrapper.
    tilebridge::CreateRectangleBitmapDiscretFn pictureEntry() const { return m_createRectangleBitmapDiscret; }
    std::int32_t CreateCompactCashe(const char *tlzPath, const char *folderPath) const;
    // nullptr without the entry or when the file does not open.
    void *ConnectToCashe(const char *path) const;
    std::int32_t DisconnectCashe(void *cache) const;
    std::int32_t GetBookMarkList(void *a, TStrings *list) const;
    void *NavigateOpen(const char *a) const;
    std::int32_t NavigateClose(void *a) const;
    std::int32_t AddNavigateBookmark(void *a, std::int32_t b, float c, float d,
                                     const char *e) const;
    std::int32_t DeleteNavigateBookmark(void *a, std::int32_t b) const;
    std::int32_t GetNavigateBookmark(void *a, std::int32_t b, float *c, float *d, char *buffer,
                                     std::int32_t bufferSize) const;

private:
    bool m_loaded = false;
    tilebridge::DllInfoFn m_dllInfo = nullptr;
    tilebridge::GetBlockNumFn m_getBlockNum = nullptr;
    tilebridge::CreateRectangleBitmapFn m_createRectangleBitmap = nullptr;
    tilebridge::GetBlockNameFn m_getBlockName = nullptr;
    tilebridge::GetBitmapCoordFn m_getBitmapCoord = nullptr;
    tilebridge::GetAngleCoordFn m_getAngleCoord = nullptr;
    tilebridge::GetBlockImageFromHTTPFn m_getBlockImageFromHTTP = nullptr;
    tilebridge::GetBlockImageFromHTTPEXFn m_getBlockImageFromHTTPEX = nullptr;
    tilebridge::GetBlockMapFromHTTPEXFn m_getBlockMapFromHTTPEX = nullptr;
    tilebridge::CloseHTTPFn m_closeHTTP = nullptr;
    tilebridge::GetDiscretFn m_getDiscret = nullptr;
    tilebridge::CreateRectangleBitmapDiscretFn m_createRectangleBitmapDiscret = nullptr;
    tilebridge::CreateCompactCasheFn m_createCompactCashe = nullptr;
    tilebridge::ConnectToCasheFn m_connectToCashe = nullptr;
    tilebridge::DisconnectCasheFn m_disconnectCashe = nullptr;
    tilebridge::GetBookMarkListFn m_getBookMarkList = nullptr;
    tilebridge::NavigateOpenFn m_navigateOpen = nullptr;
    tilebridge::NavigateCloseFn m_navigateClose = nullptr;
    tilebridge::AddNavigateBookmarkFn m_addNavigateBookmark = nullptr;
    tilebridge::DeleteNavigateBookmarkFn m_deleteNavigateBookmark = nullptr;
    tilebridge::GetNavigateBookmarkFn m_getNavigateBookmark = nullptr;
};
