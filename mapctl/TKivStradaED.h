// The map editor control: a map view that edits the document it shows. The editing logic
// is MapEditor's; the control feeds it the view's mouse events in map points, shows its
// cursors and reports what happened through OnEditorEvent. It also fills the current
// page's background picture: from a BMP file placed by a click, or from map tiles of the
// tile library that cover the window at the view's place and scale, built again off the
// window's thread whenever the view shown changes.
#pragma once

#include "dialogs/TKivDialogs.h"
#include "mapctl/MapEditor.h"
#include "mapctl/TKivStrada.h"
#include "mapctl/TilePictureLoader.h"

#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TMarksList;
class TNodeEdit;
class TTilewire;

class TKivStradaED : public TKivStrada {
public:
    explicit TKivStradaED(QWidget *owner = nullptr);
    ~TKivStradaED() override;

    MapEditor &editor() { return editor_; }
    const MapEditor &editor() const { return editor_; }

    // Sender and the event code.
    std::function<void(TKivStradaED *sender, int event)> OnEditorEvent;

    // The picture dialog of mode 2 and of the background picture; a file dialog unless
    // replaced.
    std::function<QString()> choosePicture;
    // The class library's plain message box (caption, text, both Windows-1251); a message
    // box with OK and Cancel unless replaced.
    std::function<void(const std::string &caption, const std::string &text)> showPlainMessage;
    // A marks list for a multi-state object's own collection, and one for the document's
    // comm-mark library with this control's three mark hooks installed.
    std::unique_ptr<TMarksList> NewMarksList();
    std::unique_ptr<TMarksList> NewCommMarksList();
    // The comm editor on a comm of the document (a new device, or a device released with the
    // right button), its new states' marks picked from the comm-mark library with the hooks;
    // the map repaints afterwards.
    void EditComm(TMapComm *comm);
    // The hooks of a marks list on the comm-mark library: the indices of every comm of the
    // document follow the change, and a mark still in use is not deleted. On any other
    // collection, whose indices no comm keeps, they allow the change and do nothing.
    void BeforeInsertMark(TMapMarks *sender, int index, bool *allow);
    void BeforeDeleteMark(TMapMarks *sender, int index, bool *allow);
    void BeforeMoveMark(TMapMarks *sender, int from, int to, bool *allow);
    // The dialog service of the control's warnings; the marks lists it makes use the same
    // dialog library.
    TKivDialogs &dialogs() { return dialogs_; }
    // The node editor that a right-button release on a dragged node opens.
    TNodeEdit &nodeEditor() { return *nodeEdit_; }

    // ---- Background picture and map tiles ----
    // The tile cache: a folder, or a compact cache file when the name ends in ".tlz".
    QString GoogleCashe;
    // The proxy of tile downloads. The password stays in memory and leaves the control
    // only inside the proxy text handed to the tile library.
    QString TileProxy;
    QString TileProxyUser;
    QString TileProxyPassword;
    int TileProxyPort = 80;
    // One proxy for every download: tiles and documents named by "http:" addresses.
    void SetDownloadProxy(const ProxySettings &proxy);
    // Downloaded tiles are kept in the cache.
    bool TileCaching = true;
    // Missing tiles are downloaded from the tile server; off, only the cache is used.
    bool TileDownload = false;
    // Latitude and longitude factors of the page's coordinate conversion for tile requests.
    double KLat = 1.0;
    double KLon = 1.0;
    bool get_TileBackground() const { return editor_.TileBackground; }
    // "host:port:user:password", as the tile library takes it.
    std::string proxyText() const;

    // Mode 3: a BMP file chosen by the user becomes the page's background picture, shown
    // where the next left click puts its top-left corner.
    void LoadBGImage();
    // Mode 8: switches the tile background on (with a cache configured and the tile
    // library there) or off.
    void SetGoogleImage();
    // Asks for the tiles that cover the window at the current view; the background picture
    // shows them when they arrive. Nothing while the picture is hidden or without the tile
    // library.
    void LoadBGImageFromGoogle();
    // A tile picture is being built or waits to be.
    bool tilesLoading() const { return tileLoader_.busy(); }
    // How tiles are scaled for a page's view. The ground a window pixel shows is the one the
    // page's geography gives (the angle of a map point on the tiles' sphere, times the
    // longitude factor), so that the tiles move with the map; the library draws at whole
    // centimetres per pixel, and the window's pixels show that picture's pixels
    // (i + 0.5) * pictureStep.
    struct TileScale {
        double cmPerWindowPixel = 0;
        std::int32_t cmPerPixel = 0; // 0: the view shows no ground
        double pictureStep = 1;
    };
    static TileScale tileScaleOf(const TMapPage &page, double lonFactor);
    // Loads the tile library from `path` in place of the one in the program's folder.
    void useTileLibrary(const QString &path);
    TTilewire &tileLibrary() const { return *tiles_; }
    bool tileLibraryAvailable() const;
    // The open compact cache, or none.
    void *tileCache() const { return tileCache_; }

    void SetMode(int code);
    void SetActivePage(int index);
    void SetSrcObject(int page, int layer, int index) { editor_.SetSrcObject(page, layer, index); }
    void SetSrcComm(int page, int level, int index) { editor_.SetSrcComm(page, level, index); }
    void SetTBSelect() { editor_.SetTBSelect(); }
    void SetTBSelect1() { editor_.SetTBSelect1(); }
    void MouseWheel(int delta) { editor_.MouseWheel(delta); }
    void LayerInspectorEvent(TKivStrada *sender, int tab);

    bool get_ReadOnly() const { return editor_.ReadOnly; }
    void set_ReadOnly(bool readOnly) { editor_.ReadOnly = readOnly; }
    // The cursor the editor asked for last.
    EditorCursor editorCursor() const { return cursor_; }

    void ShowPage(const QImage &image, int left, int top) override;

protected:
    void documentChanged() override;
    void layersChanged() override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    MapEditorHost makeHost();
    bool isCommMarkLibrary(const TMapMarks *marks) const;
    void showCursor(EditorCursor cursor);
    void editorEvent(int code);
    // The placing click of a loaded background picture, at a map point.
    void placeBackground(int x, int y);
    void disconnectTileCache();
    // Opens the configured cache for the tile background; false after telling the user why
    // it cannot be used.
    bool prepareTileCache();
    // What a tile picture is built for.
    struct TileView {
        ComPtr<TMapPage> page;
        MapPoint origin;
        std::int32_t zoom = 0;
        QSize size;
        bool sameAs(const TileView &other) const;
    };
    // What the user is told about the tile background, each once until it changes.
    enum class TileNotice { None, DownloadOff, ServerFailed, PictureFailed };
    // Asks for the tiles of the current view unless they are already asked for (or always).
    void followViewWithTiles(bool always);
    TilePictureLoader::Request tileRequest(const TMapPage &page) const;
    // A built picture goes into the background picture of the page it was built for, while
    // that page is still shown and the tiles still on.
    void tilesLoaded(const TileView &view, std::uint64_t session, bool download, TilePictureLoader::Result result);
    void tellAboutTiles(TileNotice notice);
    void showTileNotice(TileNotice notice);

    EditorCursor cursor_ = EditorCursor::Default;
    TKivDialogs dialogs_;
    std::unique_ptr<TNodeEdit> nodeEdit_;
    std::unique_ptr<TTilewire> tiles_;
    void *tileCache_ = nullptr;
    TilePictureLoader tileLoader_;
    // Raised whenever the tiles go off or their cache changes: pictures asked for before
    // are dropped when they arrive.
    std::uint64_t tileSession_ = 0;
    std::optional<TileView> tileViewAsked_;
    TileNotice tileNoticeTold_ = TileNotice::None;
    // A notice that came while a mouse button was held, shown when it is released.
    TileNotice tileNoticeWaiting_ = TileNotice::None;
    MapEditor editor_;
};
