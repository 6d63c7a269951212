// The map editor control's background picture: a BMP file placed by a click, or a picture
// of map tiles that the tile library builds for the window at the view's place and scale,
// built again after every mouse-up while the tile background is on.
#include "mapctl/TKivStradaED.h"

#include "docmodel/DocMessages.h"
#include "docmodel/TBMP.h"
#include "mapctl/TTilewire.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Cp1251.h"
#include "platform/text/Numeric.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

std::string text(const char *utf8) { return cp1251::fromUtf8(utf8); }

// The finest tile level searched, and the level taken when none is fine enough.
constexpr int kFinestLevel = 20;
constexpr int kCoarsestSearchedLevel = 2;

} // namespace

bool TKivStradaED::tileLibraryAvailable() const
{
    return tiles_->get_Version() != TTilewire::LibraryMissingText;
}

void TKivStradaED::useTileLibrary(const QString &path)
{
    disconnectTileCache();
    tiles_ = std::make_unique<TTilewire>(nullptr, path);
}

void TKivStradaED::SetDownloadProxy(const ProxySettings &proxy)
{
    TileProxy = proxy.host;
    TileProxyPort = proxy.port;
    TileProxyUser = proxy.user;
    TileProxyPassword = proxy.password;
    Proxy = proxy;
}

std::string TKivStradaED::proxyText() const
{
    return cp1251::fromQString(TileProxy) + ":" + std::to_string(TileProxyPort) + ":" +
           cp1251::fromQString(TileProxyUser) + ":" + cp1251::fromQString(TileProxyPassword);
}

void TKivStradaED::disconnectTileCache()
{
    if (tileCache_) tiles_->DisconnectCashe(tileCache_);
    tileCache_ = nullptr;
}

// ---- Background picture from a file ----------------------------------------------------------

void TKivStradaED::LoadBGImage()
{
    TMapPage *page = currentPage();
    if (!page) return;
    const QString name = choosePicture ? choosePicture() : QString();
    if (name.isEmpty()) return;
    TBMP &picture = page->BackgroundPicture();
    std::string error;
    if (!picture.LoadFromFile(name, &error)) {
        // The page keeps the picture it had.
        ShowMessage(text("Не удалось прочитать рисунок: ") + error);
        return;
    }
    picture.Visible = 0;
    picture.Scale = 100;
    showCursor(EditorCursor::AddBgImage);
    editor_.placeBackgroundPending = true;
    editor_.TileBackground = false;
    disconnectTileCache();
    editorEvent(28);
    editorEvent(29);
}

void TKivStradaED::placeBackground(int x, int y)
{
    TMapPage *page = currentPage();
    if (!page) return;
    TBMP &picture = page->BackgroundPicture();
    picture.X = x;
    picture.Y = y;
    picture.Scale = 100;
    showCursor(EditorCursor::Default);
    editor_.placeBackgroundPending = false;
    picture.Visible = 1;
    editorEvent(3);
    Paint();
    editorEvent(28);
}

// ---- Tile background -------------------------------------------------------------------------

void TKivStradaED::SetGoogleImage()
{
    TMapPage *page = currentPage();
    if (!editor_.TileBackground && !GoogleCashe.isEmpty()) {
        if (!tileLibraryAvailable()) {
            showPlainMessage(text("Компонент недоступен"),
                             text("Не найден модуль связи с Google. Загрузите библиотеку Tilebridge.dll "
                                  "с сайта разработчика."));
        } else if (page && prepareTileCache()) {
            TBMP &picture = page->BackgroundPicture();
            const std::int32_t wasVisible = picture.Visible;
            editor_.TileBackground = true;
            picture.Visible = 1;
            tileFailureShown_ = false;
            if (!fetchTiles(false)) {
                // Nothing to show: the tiles stay off and the page as it was.
                editor_.TileBackground = false;
                picture.Visible = wasVisible;
                disconnectTileCache();
            }
        }
    } else {
        editor_.TileBackground = false;
        if (page) page->BackgroundPicture().Visible = 0;
        Paint();
        disconnectTileCache();
    }
    editorEvent(28);
    editorEvent(29);
}

bool TKivStradaED::prepareTileCache()
{
    const QFileInfo cache(GoogleCashe);
    // A compact cache is a file whose extension is exactly ".tlz"; anything else is a folder.
    const bool compact = !cache.fileName().startsWith(u'.') && cache.suffix() == QLatin1String("tlz");
    const QString folder = compact ? cache.absolutePath() : cache.absoluteFilePath();
    if (!QDir().mkpath(folder)) {
        showPlainMessage(text("Ошибка"), text("Не удалось создать папку кэша карт ") + cp1251::fromQString(folder));
        return false;
    }
    disconnectTileCache();
    if (!compact) return true;
    tileCache_ = tiles_->ConnectToCashe(QFile::encodeName(GoogleCashe).constData());
    if (tileCache_) return true;
    showPlainMessage(text("Ошибка"), text("Файл ") + cp1251::fromQString(GoogleCashe) +
                                         text(" не открывается как кэш карт."));
    return false;
}

void TKivStradaED::LoadBGImageFromGoogle()
{
    TMapPage *page = currentPage();
    if (!page || !page->BackgroundPicture().Visible || !tileLibraryAvailable()) return;
    tileFailureShown_ = !fetchTiles(tileFailureShown_);
}

bool TKivStradaED::fetchTiles(bool quiet)
{
    // The library processes events while it downloads; the page is held and looked up again.
    const ComPtr<TMapPage> page(currentPage());
    if (!page) return false;
    const MapPoint origin = page->GetViewCoord();
    const std::int32_t zoom = page->get_Scale();
    // The page counts northern latitudes negative; the library positive.
    const GeoPoint place = page->LinearToGeoCoord(origin.x, origin.y, KLat, KLon);
    const float latitude = -place.lat;
    const float longitude = place.lon;
    // Centimetres of ground per window pixel.
    const std::int32_t perPixel =
        zoom == 0 ? 0 : num::clampToI32(std::int64_t(page->discret()) * 100 / zoom);
    int level = 1;
    for (int z = kFinestLevel; z >= kCoarsestSearchedLevel; --z)
        if (tiles_->GetDiscret(latitude, longitude, z) >= perPixel) {
            level = z;
            break;
        }

    QImage image(width(), height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    tilebridge::TileBitmap bitmap = TTilewire::BitmapOf(image);
    const QByteArray cachePath = QFile::encodeName(GoogleCashe);
    const std::string proxy = proxyText();
    const QPointer<TKivStradaED> self(this);
    const std::int32_t result = tiles_->CreateRectangleBitmapDiscret(
        latitude, longitude, image.width(), image.height(), perPixel, level, tileCache_, cachePath.constData(),
        tilebridge::kStreetMap, &bitmap, TileDownload ? 0 : 1, TileCaching ? 1 : 0, proxy.c_str());
    if (!self || currentPage() != page.get()) return false;
    if (result < 0) {
        if (!quiet)
            showPlainMessage(text("Ошибка"),
                             result == tilebridge::kTileDownloadFailed
                                 ? text("Не удалось загрузить фон: сервер карт не ответил или прислал не изображение.")
                                 : text("Не удалось загрузить фон. Вероятнее всего не достаточно памяти для создания "
                                        "изображения при этом масштабе."));
        return false;
    }
    TBMP &picture = page->BackgroundPicture();
    if (!picture.Assign(std::move(image))) return false;
    picture.X = origin.x;
    picture.Y = origin.y;
    picture.Scale = zoom;
    picture.Visible = 1;
    Paint();
    return true;
}
