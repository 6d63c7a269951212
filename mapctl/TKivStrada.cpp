#include "mapctl/TKivStrada.h"

#include "docmodel/DocMessages.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPages.h"
#include "mapctl/HttpCache.h"
#include "mapctl/TMapNavigate.h"
#include "mapctl/ViewMath.h"
#include "mapctl/inspectors/TMapLayersEditor.h"
#include "mapctl/toolwindows/TMapFind.h"
#include "mapctl/toolwindows/TMapStateSelector.h"
#include "platform/gdi/ImageDc.h"
#include "platform/text/Cp1251.h"
#include "platform/text/Numeric.h"

#include <QCursor>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

TShiftState shiftOf(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (keys & Qt::ShiftModifier) s.bits |= TShiftState::ssShift;
    if (keys & Qt::AltModifier) s.bits |= TShiftState::ssAlt;
    if (keys & Qt::ControlModifier) s.bits |= TShiftState::ssCtrl;
    if (buttons & Qt::LeftButton) s.bits |= TShiftState::ssLeft;
    if (buttons & Qt::RightButton) s.bits |= TShiftState::ssRight;
    if (buttons & Qt::MiddleButton) s.bits |= TShiftState::ssMiddle;
    return s;
}

std::optional<TMouseButton> buttonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return TMouseButton::mbLeft;
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return std::nullopt;
    }
}

} // namespace

TKivStrada::TKivStrada(QWidget *owner)
    : QWidget(owner), ownLayers_(std::make_unique<TMapLayersEditor>())
{
    setMinimumSize(MinimumWidth, MinimumHeight);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ownLayers_->set_ReadOnly(true);
    listenTo(*ownLayers_);
    auto *document = new TMapDocument;
    document->pages()->Add();
    replaceDocument(document);
    setFindWindow(std::make_unique<TMapFind>());
    setStateSelector(std::make_unique<TMapStateSelector>());
}

TKivStrada::~TKivStrada()
{
    replaceDocument(nullptr);
    SetLayerInspector(nullptr);
    if (xNavigator_) xNavigator_->setMap(nullptr);
    if (yNavigator_) yNavigator_->setMap(nullptr);
}

TMapPage *TKivStrada::currentPage() const
{
    if (!document_) return nullptr;
    TMapPages *pages = document_->pages();
    return pages->get_Page(pages->get_CurrentPage());
}

void TKivStrada::replaceDocument(TMapDocument *document)
{
    if (document_) {
        // Scripts may keep the old document: it must not call back into this control.
        document_->pages()->SetLayersEditor(nullptr);
        document_->SetWindow(PageWindow{});
        document_->OnPaint = nullptr;
        document_->Release();
    }
    document_ = document;
    if (!document_) {
        if (stateSelector_) stateSelector_->Close();
        SetFindPage(nullptr);
        return;
    }
    document_->OnPaint = [this](gdi::Dc &dc, TMapPage &page, const gdi::Rect &view) {
        if (OnMapPaint) OnMapPaint(this, dc, &page, view);
    };
    contentChanged();
}

void TKivStrada::contentChanged()
{
    if (stateSelector_) stateSelector_->Close();
    giveWindow();
    setdoclayersedit();
    SetFindPage(currentPage());
    documentChanged();
}

void TKivStrada::giveWindow()
{
    if (document_) document_->SetWindow(PageWindow{this, 0, 0, width(), height()});
}

// ---- Loading by file name --------------------------------------------------------------------

bool TKivStrada::set_FileName(const QString &name)
{
    if (name.isEmpty()) {
        fileName_.clear();
        auto *document = new TMapDocument;
        document->pages()->Add();
        replaceDocument(document);
        return true;
    }
    QString local = name;
    if (mapview::IsHttpName(name)) {
        // A second name while a download runs is refused: the first one is still being fetched.
        if (loadProgress_ != 100) return false;
        local = fetchCopy(name);
        if (local.isEmpty()) return false;
    }
    if (document_->Open(local) != TMapDocument::LoadOk) return false;
    fileName_ = local;
    TMapPages *pages = document_->pages();
    for (int i = 0; i < pages->get_Count(); ++i) {
        TMapPage *page = pages->get_Page(i);
        const MapPoint origin = mapview::ContentCentre(*page);
        page->SetViewCoord(origin.x, origin.y);
    }
    contentChanged();
    return true;
}

QString TKivStrada::fetchCopy(const QString &name)
{
    const QString folder = mapview::CacheFolder();
    const QString copy = folder.isEmpty() ? QString() : mapview::CacheFileName(folder, name);
    if (!copy.isEmpty() && HTTPCaching && QFileInfo::exists(copy)) return copy;

    bool fetched = false;
    if (!copy.isEmpty()) {
        THTTPEX http(Proxy);
        http.SetFileName(copy);
        http.setMaxBytes(HTTPMaxBytes);
        http.setTimeoutMs(HTTPTimeoutMs);
        http.OnAboutToSend = [this] { HTTPAboutToSend(); };
        http.OnPacketRecvd = [this](std::int64_t received, std::int64_t total) { HTTPPacketRecvd(received, total); };
        // Busy from here on, even when the address is refused before anything is sent.
        loadProgress_ = 0;
        fetched = http.Get(mapview::HttpAddress(name));
        loadProgress_ = 100;
        Paint();
    }
    if (fetched) return copy;
    ShowMessage("Error loading map!");
    return {};
}

void TKivStrada::HTTPAboutToSend()
{
    loadProgress_ = 0;
    Paint();
}

void TKivStrada::HTTPPacketRecvd(std::int64_t received, std::int64_t total)
{
    if (total <= 0) return;
    const int percent = int(std::clamp<std::int64_t>(received * 100 / total, 0, 99));
    if (percent == loadProgress_) return;
    loadProgress_ = percent;
    Paint();
}

// ---- Painting --------------------------------------------------------------------------------

void TKivStrada::Paint()
{
    if (TMapPage *page = currentPage()) {
        giveWindow();
        page->Paint();
    }
    repaint();
}

void TKivStrada::ShowPage(const QImage &image, int left, int top)
{
    if (surface_.size() != size()) {
        surface_ = QImage(size(), QImage::Format_RGB32);
        surface_.fill(Qt::white);
    }
    QPainter painter(&surface_);
    painter.drawImage(left, top, image);
    painter.end();
    update();
}

QImage TKivStrada::frame() const
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (currentPage() && !surface_.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, surface_);
    }
    if (loadProgress_ != 100) drawProgressBox(image);
    return image;
}

void TKivStrada::drawProgressBox(QImage &image) const
{
    const int w = image.width();
    const int h = image.height();
    const int boxLeft = (w - 140) / 2;
    const int barLeft = (w - 104) / 2;
    const int barTop = (h - 20) / 2;
    gdi::ImageDc dc(image);
    dc.SelectBrush(gdi::Brush::solid(0xAFAFAF));
    dc.Rectangle(boxLeft, (h - 50) / 2 - 30, boxLeft + 140, barTop + 50);
    dc.Rectangle(barLeft, barTop, barLeft + 104, barTop + 20);
    dc.FillRect({barLeft + 2, barTop + 2, barLeft + loadProgress_ + 2, barTop + 18}, gdi::Brush::solid(0x0000FF));
    dc.SetTextColor(0xFFFFFF);
    dc.SetBkMode(gdi::BkMode::Transparent);
    dc.TextOut((w - 100) / 2 - 5, barTop - 20, cp1251::fromUtf8("Загрузка карты"));
}

void TKivStrada::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, frame());
}

void TKivStrada::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TKivStrada::FormResize()
{
    if (width() < MinimumWidth || height() < MinimumHeight)
        resize(std::max(width(), MinimumWidth), std::max(height(), MinimumHeight));
    giveWindow();
}

// ---- Layers editor ---------------------------------------------------------------------------

MapLayersPanel *TKivStrada::layersEditor() const
{
    return externalLayers_ ? externalLayers_ : ownLayers_.get();
}

void TKivStrada::listenTo(MapLayersPanel &layers)
{
    layers.OnMapLayersVisibleChange = [this] { LayersVisibleChange(); };
    layers.OnCommLayersVisibleChange = [this] { LayersVisibleChange(); };
    layers.OnPageChange = [this] { LayersInspectorPageChange(); };
}

void TKivStrada::SetLayerInspector(MapLayersPanel *inspectorEditor)
{
    if (externalLayers_ && externalLayers_ != inspectorEditor) {
        externalLayers_->OnMapLayersVisibleChange = nullptr;
        externalLayers_->OnCommLayersVisibleChange = nullptr;
        externalLayers_->OnPageChange = nullptr;
    }
    externalLayers_ = inspectorEditor;
    if (externalLayers_) listenTo(*externalLayers_);
    setdoclayersedit();
}

void TKivStrada::setdoclayersedit()
{
    if (!document_) return;
    TMapPages *pages = document_->pages();
    pages->SetLayersEditor(layersEditor());
    // With no page current the pages tell the editor nothing, and it would go on showing a
    // page of what the document held before.
    if (pages->get_CurrentPage() == -1) layersEditor()->set_MapPage(nullptr);
    else pages->set_CurrentPage(pages->get_CurrentPage());
}

void TKivStrada::LayersVisibleChange()
{
    layersChanged();
    Paint();
    LayersInspectorPageChange();
}

void TKivStrada::LayersInspectorPageChange()
{
    if (layersChangeHook) layersChangeHook(this, layersEditor()->activeTab());
}

bool TKivStrada::get_LayersEdit() const
{
    return ownLayers_->get_Visible();
}

void TKivStrada::set_LayersEdit(bool shown)
{
    ownLayers_->set_Visible(shown);
}

// ---- Find window and state selector -----------------------------------------------------------

void TKivStrada::setFindWindow(std::unique_ptr<MapFindWindow> window)
{
    findWindow_ = std::move(window);
    if (!findWindow_) return;
    findWindow_->OnFocused = [this](std::int32_t x, std::int32_t y) { OnFindFocused(x, y); };
    findWindow_->SetPage(currentPage());
}

void TKivStrada::setStateSelector(std::unique_ptr<MapStateSelector> selector)
{
    stateSelector_ = std::move(selector);
    if (stateSelector_) stateSelector_->OnChange = [this] { Paint(); };
}

bool TKivStrada::get_FindDialog() const
{
    return findWindow_ && findWindow_->isShown();
}

void TKivStrada::ShowFindDialog(TMapPage *page, int x, int y)
{
    if (findWindow_) findWindow_->ShowFor(page, x, y);
}

void TKivStrada::ShowFindDialog()
{
    if (TMapPage *page = currentPage()) ShowFindDialog(page, -1, -1);
}

void TKivStrada::SetFindPage(TMapPage *page)
{
    if (findWindow_) findWindow_->SetPage(page);
}

void TKivStrada::OnFindFocused(std::int32_t x, std::int32_t y)
{
    TMapPage *page = currentPage();
    if (!page) return;
    const MapPoint origin = mapview::CentredOrigin(*page, x, y, width(), height());
    page->SetViewCoord(origin.x, origin.y);
    Paint();
}

// ---- Navigators ------------------------------------------------------------------------------

void TKivStrada::attachNavigator(QPointer<TMapNavigate> &slot, TMapNavigate *navigator, int type)
{
    if (slot && slot != navigator) slot->setMap(nullptr);
    slot = navigator;
    if (!navigator) return;
    navigator->set_Typ(type);
    navigator->setMap(this);
}

void TKivStrada::set_XNavigator(TMapNavigate *navigator)
{
    attachNavigator(xNavigator_, navigator, 1);
}

void TKivStrada::set_YNavigator(TMapNavigate *navigator)
{
    attachNavigator(yNavigator_, navigator, 2);
}

void TKivStrada::Navigate()
{
    if (!xNavigator_ || !yNavigator_) return;
    TMapPage *page = currentPage();
    if (!page) return;
    // Within one degree of zero the sign is only in the degrees text ("-0"); it goes with
    // the minutes and seconds then, which the conversion takes as given.
    const auto parts = [](const TMapNavigate::Coordinate &c) {
        if (c.sign < 0 && c.degrees == 0) return TMapNavigate::Coordinate{1, 0, -c.minutes, -c.seconds};
        return TMapNavigate::Coordinate{1, c.sign * c.degrees, c.minutes, c.seconds};
    };
    const TMapNavigate::Coordinate lon = parts(xNavigator_->GetSignedCoord());
    const TMapNavigate::Coordinate lat = parts(yNavigator_->GetSignedCoord());
    const MapPoint p = page->DMSToLinear(lon.degrees, lon.minutes, lon.seconds, lat.degrees, lat.minutes, lat.seconds);
    page->SetViewCoord(p.x, p.y);
    Paint();
}

// ---- Mouse -----------------------------------------------------------------------------------

void TKivStrada::FormMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    lastX_ = x;
    lastY_ = y;
    dragged_ = false;
    if (OnMapMouseDown) {
        if (const TMapPage *page = currentPage()) {
            const MapPoint p = mapview::PixelToMap(*page, x, y);
            OnMapMouseDown(this, button, shift, p.x, p.y);
        }
    }
    mouseDown_ = true;
}

void TKivStrada::FormMouseMove(TShiftState shift, int x, int y)
{
    TMapPage *page = currentPage();
    if (!page) return;
    if (shift.has(TShiftState::ssRight) && mouseDown_) {
        dragged_ = true;
        const MapPoint d = mapview::PixelsToMap(std::int64_t(x) - lastX_, std::int64_t(y) - lastY_, page->get_Scale());
        if (dragMovesMap) {
            const MapPoint origin = page->GetViewCoord();
            page->SetViewCoord(num::clampToI32(std::int64_t(origin.x) - d.x),
                               num::clampToI32(std::int64_t(origin.y) - d.y));
        } else {
            TBMP &picture = page->BackgroundPicture();
            picture.X = num::clampToI32(std::int64_t(picture.X) + d.x);
            picture.Y = num::clampToI32(std::int64_t(picture.Y) + d.y);
        }
        // Movements below one map point add up until they make one.
        if (d.x != 0) lastX_ = x;
        if (d.y != 0) lastY_ = y;
        Paint();
        if (xNavigator_) xNavigator_->ShowCoord();
        if (yNavigator_) yNavigator_->ShowCoord();
        if (OnMapMove) OnMapMove(this, currentPage());
        return;
    }
    if (OnMapMouseMove) {
        const MapPoint p = mapview::PixelToMap(*page, x, y);
        OnMapMouseMove(this, shift, p.x, p.y);
    }
}

void TKivStrada::FormMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    lastX_ = x;
    lastY_ = y;
    if (OnMapMouseUp) {
        if (const TMapPage *page = currentPage()) {
            const MapPoint p = mapview::PixelToMap(*page, x, y);
            OnMapMouseUp(this, button, shift, p.x, p.y);
        }
    }
    mouseDown_ = false;
    if (!(OnMapObjectClick || OnCommObjectClick || CommStateSelector) || dragged_) return;
    // The handler above may have replaced the document: look the page up again.
    const TMapPage *page = currentPage();
    if (!page) return;
    const MapPoint p = mapview::PixelToMap(*page, x, y);
    const mapview::ClickTarget target = mapview::FindClickTarget(*page, p.x, p.y);
    if (target.comm) {
        if (CommStateSelector && button == TMouseButton::mbRight && stateSelector_)
            stateSelector_->Open(target.comm, QCursor::pos());
        if (OnCommObjectClick) OnCommObjectClick(this, button, shift, target.comm);
        return;
    }
    if (target.object && OnMapObjectClick) OnMapObjectClick(this, button, shift, target.object);
}

void TKivStrada::mousePressEvent(QMouseEvent *event)
{
    if (const auto button = buttonOf(event->button()))
        FormMouseDown(*button, shiftOf(event->modifiers(), event->buttons()), event->position().x(), event->position().y());
}

void TKivStrada::mouseMoveEvent(QMouseEvent *event)
{
    FormMouseMove(shiftOf(event->modifiers(), event->buttons()), event->position().x(), event->position().y());
}

void TKivStrada::mouseReleaseEvent(QMouseEvent *event)
{
    if (const auto button = buttonOf(event->button()))
        FormMouseUp(*button, shiftOf(event->modifiers(), event->buttons()), event->position().x(), event->position().y());
}
