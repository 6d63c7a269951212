// The map view control: shows the current page of the document it owns, pans it with a
// right-button drag, reports mouse positions in map points and clicks on map objects and
// comms, centres on points the find window reports, follows two coordinate navigators and
// loads documents by file name, "http:" addresses through a local copy.
//
// The page paints off-screen and hands the finished image to the control (PaintTarget);
// paintEvent only shows the last image with the download progress box over it.
#pragma once

#include "docmodel/PaintTarget.h"
#include "docmodel/TMapPage.h"
#include "mapctl/ClickTarget.h"
#include "mapctl/MapInput.h"
#include "mapctl/THTTPEX.h"
#include "mapctl/TMapNavigate.h"
#include "mapctl/ToolWindows.h"
#include "platform/vcl/VclAlign.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace gdi {
class Dc;
struct Rect;
} // namespace gdi

class TMapComm;
class TMapDocument;
class TMapLayersEditor;
class TMapObject;

class TKivStrada : public QWidget, public PaintTarget {
public:
    static constexpr int MinimumWidth = 300;
    static constexpr int MinimumHeight = 200;

    explicit TKivStrada(QWidget *owner = nullptr);
    ~TKivStrada() override;

    TMapDocument *Document() const { return document_; }
    // The current page, or none.
    TMapPage *currentPage() const;

    vcl::TAlign get_Align() const { return vcl::Align(this); }
    void set_Align(int align) { vcl::SetAlign(this, align); }

    // ---- Loading by file name ----
    const QString &FileName() const { return fileName_; }
    // Opens a local file or an "http:" address (through its local copy) into the
    // document, and starts every page's view at the centre of its content; an empty name
    // gives a new one-page document. False when the fetch or the open failed: the
    // document and FileName stay as they were (the document has reported the open error).
    bool set_FileName(const QString &name);
    ProxySettings Proxy;
    bool HTTPCaching = true;
    // Limits of the "http:" transfer.
    std::int64_t HTTPMaxBytes = THTTPEX::DefaultMaxBytes;
    int HTTPTimeoutMs = THTTPEX::DefaultTimeoutMs;
    // 100 unless a download runs.
    int loadProgress() const { return loadProgress_; }
    // The download's progress handlers: the progress box shows from the request on, and its
    // bar follows the bytes received (below 100 until the download ends).
    void HTTPAboutToSend();
    void HTTPPacketRecvd(std::int64_t received, std::int64_t total);

    // ---- Events; Sender is always the control, X and Y are map points ----
    std::function<void(TKivStrada *sender, TMapPage *page)> OnMapMove;
    std::function<void(TKivStrada *sender, TShiftState shift, int x, int y)> OnMapMouseMove;
    std::function<void(TKivStrada *sender, TMouseButton button, TShiftState shift, int x, int y)> OnMapMouseDown;
    std::function<void(TKivStrada *sender, TMouseButton button, TShiftState shift, int x, int y)> OnMapMouseUp;
    std::function<void(TKivStrada *sender, TMouseButton button, TShiftState shift, TMapObject *object)> OnMapObjectClick;
    std::function<void(TKivStrada *sender, TMouseButton button, TShiftState shift, TMapComm *comm)> OnCommObjectClick;
    // During each page paint, after the content and before the grid: the off-screen
    // context, the page and its view rectangle.
    std::function<void(TKivStrada *sender, gdi::Dc &dc, TMapPage *page, const gdi::Rect &view)> OnMapPaint;

    // A right click on a comm opens the state selector.
    bool CommStateSelector = false;
    // During a right-button drag: true pans the view, false moves the page's background
    // picture (the editor's picture modes).
    bool dragMovesMap = true;
    // Called after the layers editor reported a change, with the control and its active
    // tab (0 map layers, 1 comm layers).
    std::function<void(TKivStrada *sender, int tab)> layersChangeHook;

    // ---- Painting ----
    // Paints the current page into the control now.
    void Paint();
    // What the control shows: the last page image with the progress box over it.
    QImage frame() const;
    void ShowPage(const QImage &image, int left, int top) override;

    // ---- Layers editor ----
    // The layers editor in use: an attached inspector's, else the control's own.
    MapLayersPanel *layersEditor() const;
    // The control's own layers window: floating, hidden at first, with no editing menus.
    TMapLayersEditor *ownLayersEditor() const { return ownLayers_.get(); }
    // Uses the inner editor of a layer inspector instead of the control's own one; none
    // goes back to the own one. The inspector detaches (passes none) before it goes; an
    // editor let go of, and the one attached when the control goes, keep no callback into it.
    void SetLayerInspector(MapLayersPanel *inspectorEditor);
    void LayersVisibleChange();
    void LayersInspectorPageChange();
    // Whether the own layers window is shown; show or hide it.
    bool get_LayersEdit() const;
    void set_LayersEdit(bool shown);

    // ---- Find window and state selector ----
    void setFindWindow(std::unique_ptr<MapFindWindow> window);
    void setStateSelector(std::unique_ptr<MapStateSelector> selector);
    bool get_FindDialog() const;
    void ShowFindDialog(TMapPage *page, int x, int y);
    void ShowFindDialog();
    void SetFindPage(TMapPage *page);
    // Centres the view on the map point and paints.
    void OnFindFocused(std::int32_t x, std::int32_t y);

    // ---- Navigators ----
    TMapNavigate *XNavigator() const { return xNavigator_; }
    TMapNavigate *YNavigator() const { return yNavigator_; }
    void set_XNavigator(TMapNavigate *navigator);
    void set_YNavigator(TMapNavigate *navigator);
    // Moves the view origin to the navigators' coordinate; only with both set.
    void Navigate();

    // ---- Mouse handling (window pixels) ----
    void FormResize();
    void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void FormMouseMove(TShiftState shift, int x, int y);
    void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Called after the document was replaced or reloaded: pages, layers and elements held
    // from the old content are gone.
    virtual void documentChanged() {}
    // Called after a layer was shown, hidden, moved or deleted in the layers window.
    virtual void layersChanged() {}

    int lastMouseX() const { return lastX_; }
    int lastMouseY() const { return lastY_; }
    bool mouseIsDown() const { return mouseDown_; }
    bool dragged() const { return dragged_; }

private:
    // Takes `document` (its creator's reference) in place of the current one, which is let
    // go with its window, paint callback and layers editor detached.
    void replaceDocument(TMapDocument *document);
    // After new content: the tool windows let go of the old one and get the current page.
    void contentChanged();
    // Hands the layers editor in use to the pages and lets it load the current page.
    void setdoclayersedit();
    void giveWindow();
    // Fetches an "http:" name into its local copy; the copy's name, or empty after the
    // "Error loading map!" message.
    QString fetchCopy(const QString &name);
    void drawProgressBox(QImage &image) const;
    void attachNavigator(QPointer<TMapNavigate> &slot, TMapNavigate *navigator, int type);
    void listenTo(MapLayersPanel &layers);

    TMapDocument *document_ = nullptr;
    QString fileName_;
    int lastX_ = 0;
    int lastY_ = 0;
    bool mouseDown_ = false;
    bool dragged_ = false;
    int loadProgress_ = 100;
    QPointer<TMapNavigate> xNavigator_;
    QPointer<TMapNavigate> yNavigator_;
    std::unique_ptr<TMapLayersEditor> ownLayers_;
    MapLayersPanel *externalLayers_ = nullptr;
    std::unique_ptr<MapFindWindow> findWindow_;
    std::unique_ptr<MapStateSelector> stateSelector_;
    QImage surface_;
};
