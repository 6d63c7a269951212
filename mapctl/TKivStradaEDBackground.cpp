// The map editor control's background picture: a BMP file placed by a click, or a picture
// of map tiles that the tile library builds for the window at the view's place and scale,
// built again, off the window's thread, whenever the view shown changes while the tile
// background is on.
#include "mapctl/TKivStradaED.h"

#include "docmodel/DocMessages.h"
#include "docmodel/TBMP.h"
#include "mapctl/TTilewire.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Cp1251.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <numbers>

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
    ++tileSession_;
    tileViewAsked_.reset();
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
            editor_.TileBackground = true;
            page->BackgroundPicture().Visible = 1;
            tileNoticeTold_ = tileNoticeWaiting_ = TileNotice::None;
            followViewWithTiles(true);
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
    followViewWithTiles(true);
}

void TKivStradaED::ShowPage(const QImage &image, int left, int top)
{
    TKivStrada::ShowPage(image, left, top);
    // Whatever moved the view (a drag, the scale, the navigators, a script) painted it.
    followViewWithTiles(false);
}

bool TKivStradaED::TileView::sameAs(const TileView &other) const
{
    return page == other.page && origin.x == other.origin.x && origin.y == other.origin.y && zoom == other.zoom &&
           size == other.size;
}

void TKivStradaED::followViewWithTiles(bool always)
{
    TMapPage *page = currentPage();
    if (!editor_.TileBackground || !page || !page->BackgroundPicture().Visible || !tileLibraryAvailable()) return;
    TileView view{ComPtr<TMapPage>(page), page->GetViewCoord(), page->get_Scale(), size()};
    if (!always && tileViewAsked_ && tileViewAsked_->sameAs(view)) return;
    tileViewAsked_ = view;
    TilePictureLoader::Request request = tileRequest(*page);
    const bool download = request.download;
    tileLoader_.load(std::move(request),
                     [this, view = std::move(view), session = tileSession_, download](TilePictureLoader::Result result) {
                         tilesLoaded(view, session, download, std::move(result));
                     });
}

TKivStradaED::TileScale TKivStradaED::tileScaleOf(const TMapPage &page, double lonFactor)
{
    TileScale scale;
    const double half = page.halfCircumference();
    const std::int32_t zoom = page.get_Scale();
    if (half <= 0 || zoom <= 0) return scale;
    const double cm = std::numbers::pi * tilebridge::kEarthRadiusCm * std::abs(lonFactor) / half * 100.0 / zoom;
    if (!std::isfinite(cm) || cm <= 0) return scale;
    scale.cmPerWindowPixel = cm;
    const double whole = std::round(cm);
    // Within a millionth of a whole centimetre, the window's pixels are the picture's.
    const bool exact = whole >= 1 && std::abs(cm - whole) <= 1e-6 * whole;
    scale.cmPerPixel = std::int32_t(std::clamp(exact ? whole : std::floor(cm), 1.0, 2147483647.0));
    scale.pictureStep = exact && scale.cmPerPixel == whole ? 1.0 : cm / scale.cmPerPixel;
    return scale;
}

TilePictureLoader::Request TKivStradaED::tileRequest(const TMapPage &page) const
{
    const MapPoint origin = page.GetViewCoord();
    // The page counts northern latitudes negative; the library positive.
    const GeoPoint place = page.LinearToGeoCoord(origin.x, origin.y, KLat, KLon);
    TilePictureLoader::Request request;
    request.latitude = -place.lat;
    request.longitude = place.lon;
    const TileScale scale = tileScaleOf(page, KLon);
    request.cmPerPixel = scale.cmPerPixel;
    request.pictureStep = scale.pictureStep;
    request.level = 1;
    for (int z = kFinestLevel; z >= kCoarsestSearchedLevel; --z)
        if (tiles_->GetDiscret(request.latitude, request.longitude, z) >= request.cmPerPixel) {
            request.level = z;
            break;
        }
    request.entry = tiles_->pictureEntry();
    request.width = width();
    request.height = height();
    // Enough picture for the window's last pixel.
    request.pictureWidth = std::max(1, int(std::ceil(request.width * scale.pictureStep)));
    request.pictureHeight = std::max(1, int(std::ceil(request.height * scale.pictureStep)));
    request.cache = tileCache_;
    request.cachePath = QFile::encodeName(GoogleCashe);
    request.download = TileDownload;
    request.caching = TileCaching;
    request.proxy = proxyText();
    return request;
}

void TKivStradaED::tilesLoaded(const TileView &view, std::uint64_t session, bool download,
                               TilePictureLoader::Result result)
{
    // The page shown, the tiles or their cache may have changed while the picture was built;
    // the page it was built for may be gone with its document.
    if (session != tileSession_ || !editor_.TileBackground || currentPage() != view.page.get()) return;
    // What was fetched covers the view, a failed fetch's picture too (white where no tile
    // came), so the background always shows where the view is; a failure is told as well.
    TBMP &picture = view.page->BackgroundPicture();
    if (picture.Assign(std::move(result.image))) {
        picture.X = view.origin.x;
        picture.Y = view.origin.y;
        picture.Scale = view.zoom;
        picture.Visible = 1;
        Paint();
    }
    if (result.code < 0)
        tellAboutTiles(result.code == tilebridge::kTileDownloadFailed ? TileNotice::ServerFailed
                                                                      : TileNotice::PictureFailed);
    else
        tellAboutTiles(result.tilesMissing == 0 ? TileNotice::None
                       : download               ? TileNotice::ServerFailed
                                                : TileNotice::DownloadOff);
}

void TKivStradaED::tellAboutTiles(TileNotice notice)
{
    if (notice == tileNoticeTold_) return;
    tileNoticeTold_ = notice;
    tileNoticeWaiting_ = TileNotice::None;
    if (notice == TileNotice::None) return;
    // A message box in the middle of a drag would take the button's release.
    if (mouseIsDown()) tileNoticeWaiting_ = notice;
    else showTileNotice(notice);
}

void TKivStradaED::mouseReleaseEvent(QMouseEvent *event)
{
    // The release's handlers may free the control.
    const QPointer<TKivStradaED> self(this);
    TKivStrada::mouseReleaseEvent(event);
    if (self && !mouseIsDown() && tileNoticeWaiting_ != TileNotice::None)
        showTileNotice(std::exchange(tileNoticeWaiting_, TileNotice::None));
}

void TKivStradaED::showTileNotice(TileNotice notice)
{
    // The message box runs its own event loop: nothing of the control is used after it.
    switch (notice) {
    case TileNotice::None: return;
    case TileNotice::DownloadOff:
        showPlainMessage(text("Фон карты"),
                         text("Части карты нет в кэше, а загрузка с сервера выключена. Включите её в окне "
                              "\"Настройки\", страница \"Редактор карты\": флажок \"Закачивать недостающие данные "
                              "с сервера Google\"."));
        return;
    case TileNotice::ServerFailed:
        showPlainMessage(text("Ошибка"),
                         text("Не удалось загрузить фон: сервер карт не ответил или прислал не изображение."));
        return;
    case TileNotice::PictureFailed:
        showPlainMessage(text("Ошибка"), text("Не удалось загрузить фон. Вероятнее всего не достаточно памяти для "
                                              "создания изображения при этом масштабе."));
        return;
    }
}
