#include "docmodel/TMapPage.h"

#include "docmodel/Chunk.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapLayersEdit.h"
#include "platform/text/Numeric.h"
#include "scriptbase/VariantHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.141592653589793;

// One fold of a value into the period centred on 0: above `half` it loses a period, at or
// below `-half` (or below it, for `strictLow`) it gains one.
double foldOnce(double v, double half, bool strictLow)
{
    if (v > half) return v - 2 * half;
    if (strictLow ? v < -half : v <= -half) return v + 2 * half;
    return v;
}

} // namespace

// ---- TMapPage ------------------------------------------------------------------------------

std::int32_t TMapPage::HalfCircumferenceOf(std::int32_t radius)
{
    return num::truncToI32(num::single(double(radius) * kPi));
}

TMapPage::TMapPage(TMapDocument *document, std::int32_t radius, std::int32_t discret)
    : commLevels_(new TMapCommLevels(document ? document->commMarks() : nullptr, this)),
      background_(std::make_unique<TBMP>()), schema_(new TParams), values_(new TObjectParam(schema_)),
      radius_(radius), discret_(discret)
{
    attachDocument(document);
    EnsureDefaultParams();
    values_->SetValue(PageName, "New page");
    // The half circumference must fit in 32 bits.
    if (num::single(double(radius_) * kPi) >= 2147483648.0f) {
        radius_ = FallbackRadius;
        discret_ = DefaultDiscret;
    }
    halfCircumference_ = HalfCircumferenceOf(radius_);
}

TMapPage::~TMapPage()
{
    commLevels_->detach();
    commLevels_->Release();
    values_->Release();
    schema_->Release();
    layers_.clear(); // nothing is renumbered or notified while a page goes away
}

void TMapPage::EnsureDefaultParams()
{
    schema_->Add(PageKey, "PageKey", ptString, "");
    schema_->Add(PageName, "PageName", ptString, "");
    schema_->Add(AdjustmentX, "Adjustment X", ptInteger, "");
    schema_->Add(AdjustmentY, "Adjustment Y", ptInteger, "");
    values_->EnsureValues();
}

int TMapPage::AddLayer()
{
    layers_.append(new TMapObjects(document(), this));
    changed();
    NotifyLayersEditor();
    return layers_.size() - 1;
}

void TMapPage::InsertLayer(std::int64_t index)
{
    const int count = layers_.size();
    if (index < 0 || index > count) return;
    commLevels_->RenumberBoundLayer(-1, -1, +1, int(index), count - 1);
    layers_.insert(index, new TMapObjects(document(), this));
    changed();
    NotifyLayersEditor();
}

void TMapPage::DeleteLayer(std::int64_t index)
{
    const int count = layers_.size();
    if (index >= 0 && index < count) {
        commLevels_->RenumberBoundLayer(int(index), -1, -1, int(index) + 1, count - 1);
        layers_.remove(index);
        changed();
    }
    NotifyLayersEditor();
}

std::int64_t TMapPage::MoveLayerDown(std::int64_t index)
{
    if (index < 0 || index >= layers_.size() - 1) return index;
    const int to = int(index) + 1;
    commLevels_->RenumberBoundLayer(int(index), to, -1, to, to);
    layers_.move(index, to);
    changed();
    NotifyLayersEditor();
    return to;
}

std::int64_t TMapPage::MoveLayerUp(std::int64_t index)
{
    if (index <= 0 || index >= layers_.size()) return index;
    const int to = int(index) - 1;
    commLevels_->RenumberBoundLayer(int(index), to, +1, to, to);
    layers_.move(index, to);
    changed();
    NotifyLayersEditor();
    return to;
}

void TMapPage::NotifyLayersEditor()
{
    if (layersEditor_) layersEditor_->set_MapPage(layersEditor_->get_MapPage());
}

void TMapPage::SetLayersEditor(TMapLayersEdit *editor)
{
    layersEditor_ = editor;
    commLevels_->SetLayersEditor(editor);
}

void TMapPage::attachDocument(TMapDocument *document)
{
    document_.attach(document);
    schema_->linkUnder(document ? document->schema() : nullptr);
    commLevels_->setCommMarks(document ? document->commMarks() : nullptr);
    for (TMapObjects *layer : layers_) layer->attachDocument(document);
}

void TMapPage::detach()
{
    attachDocument(nullptr);
    SetLayersEditor(nullptr);
}

// ---- View geometry and geography -------------------------------------------------------------

void TMapPage::SetWindow(const PageWindow &window)
{
    window_ = window;
    set_Scale(zoom_);
}

void TMapPage::set_Scale(std::int32_t zoom)
{
    if (zoom == 0) {
        zoom_ = 100;
        viewSize_ = {window_.width, window_.height};
        return;
    }
    zoom_ = zoom;
    viewSize_ = {num::clampToI32(num::mulDiv(window_.width, 100, zoom)),
                 num::clampToI32(num::mulDiv(window_.height, 100, zoom))};
}

void TMapPage::SetViewCoord(std::int32_t x, std::int32_t y)
{
    const std::int64_t h = halfCircumference_;
    std::int64_t fy = y;
    if (fy > h / 2) fy -= h;
    else if (fy <= (-h) / 2) fy += h;
    const std::int64_t d = num::truncToI32(std::cos(double(fy) * kPi / double(h)) * double(h));
    std::int64_t fx = x;
    if (fx > d) fx -= 2 * d;
    else if (fx <= -d) fx += 2 * d;
    viewOrigin_ = {num::clampToI32(fx), num::clampToI32(fy)};
}

MapBounds TMapPage::GetSize() const
{
    // The box starts at object 0 of the first layer that has objects, or at (0, 0) when
    // there is none, and widens over every object and every comm.
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    for (const TMapObjects *layer : layers_) {
        if (const TMapObject *first = layer->get_MapObject(0)) {
            left = first->x();
            top = first->y();
            right = std::int64_t(first->x()) + first->width();
            bottom = std::int64_t(first->y()) + first->height();
            break;
        }
    }
    const auto widen = [&](std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        left = std::min<std::int64_t>(left, x);
        top = std::min<std::int64_t>(top, y);
        right = std::max(right, std::int64_t(x) + width);
        bottom = std::max(bottom, std::int64_t(y) + height);
    };
    for (const TMapObjects *layer : layers_)
        for (int i = 0; i < layer->get_Count(); ++i) {
            const TMapObject *o = layer->get_MapObject(i);
            widen(o->x(), o->y(), o->width(), o->height());
        }
    for (int l = 0; l < commLevels_->get_Count(); ++l)
        for (const TMapComm *c : commLevels_->get_Layer(l)->comms()) widen(c->x(), c->y(), c->width(), c->height());
    return {std::int32_t(left), std::int32_t(top), num::clampToI32(right - left), num::clampToI32(bottom - top)};
}

template <class F>
void TMapPage::forEachHitCandidate(std::int32_t x, std::int32_t y, F tryObject) const
{
    const TMapObjects *layer = get_CurrentLayer();
    if (!layer || !layer->Visible()) return;
    const bool insideView = viewOrigin_.x < x && std::int64_t(x) < std::int64_t(viewOrigin_.x) + viewSize_.x &&
                            viewOrigin_.y < y && std::int64_t(y) < std::int64_t(viewOrigin_.y) + viewSize_.y;
    if (insideView) {
        const std::vector<TMapObject *> &drawn = layer->drawnObjects();
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
            if (tryObject(*it)) return;
        return;
    }
    // Vertex handles reach a few points past the bounds.
    constexpr std::int64_t reach = 3;
    const std::vector<TMapObject *> near = layer->ObjectsMeeting({x - reach, y - reach, x + reach, y + reach});
    for (auto it = near.rbegin(); it != near.rend(); ++it)
        if (tryObject(*it)) return;
}

TMapObject *TMapPage::ObjectAt(std::int32_t x, std::int32_t y) const
{
    TMapObject *found = nullptr;
    forEachHitCandidate(x, y, [&](TMapObject *o) {
        if (!o->HitTest(x, y)) return false;
        found = o;
        return true;
    });
    return found;
}

TMapObject *TMapPage::VertexAt(std::int32_t x, std::int32_t y, int &vertex) const
{
    TMapObject *found = nullptr;
    forEachHitCandidate(x, y, [&](TMapObject *o) {
        if (o->type() != TMapObject::Polyline) return false;
        const int index = o->TopAt(x, y);
        if (index < 0) return false;
        found = o;
        vertex = index;
        return true;
    });
    return found;
}


MapPoint TMapPage::GeoToLinearCoord(float lat, float lon) const
{
    const double h = halfCircumference_;
    const double latFolded = foldOnce(num::single(double(lat) - latOffset_), 90, true);
    const double lonFolded = foldOnce(num::single(double(lon) - lonOffset_), 180, true);
    const std::int32_t y = num::truncToI32(latFolded / 180 * h);
    const std::int32_t x = num::truncToI32(std::cos(double(lat) * kPi / 180) * h * (lonFolded / 180));
    return {x, y};
}

GeoPoint TMapPage::LinearToGeoCoord(std::int32_t x, std::int32_t y, double latFactor,
                                    double lonFactor) const
{
    const double h = halfCircumference_;
    double fy = y;
    if (fy > h * 0.5) fy = std::trunc(fy - h);
    else if (fy <= -h * 0.5) fy = std::trunc(fy + h);
    float lat = num::single(fy * 180 / h);
    lat = num::single(foldOnce(num::single(double(lat) * latFactor + latOffset_), 90, true));
    const double r = std::cos(double(lat) * kPi / 180) * h;
    double fx = x;
    if (fx > r) fx = std::trunc(fx - 2 * r);
    else if (fx <= -r) fx = std::trunc(fx + 2 * r);
    float lon = r != 0 ? num::single(fx * 180 / r) : 180.0f;
    lon = num::single(foldOnce(num::single(double(lon) * lonFactor + lonOffset_), 180, true));
    return {lat, lon};
}

MapPoint TMapPage::DMSToLinear(std::int32_t lonDegrees, std::int32_t lonMinutes, std::int32_t lonSeconds,
                               std::int32_t latDegrees, std::int32_t latMinutes,
                               std::int32_t latSeconds) const
{
    auto degreesOf = [](std::int32_t d, std::int32_t m, std::int32_t s) {
        const double size = double(std::abs(std::int64_t(d))) + m / 60.0 + s / 3600.0;
        return d < 0 ? -size : size;
    };
    const double h = halfCircumference_;
    const double lon = foldOnce(num::single(degreesOf(lonDegrees, lonMinutes, lonSeconds) - lonOffset_), 180, true);
    const float latG = num::single(degreesOf(latDegrees, latMinutes, latSeconds));
    const double lat = foldOnce(num::single(double(latG) - latOffset_), 90, true);
    return {num::truncToI32(std::cos(double(latG) * kPi / 180) * h * (lon / 180)),
            num::truncToI32(lat / 180 * h)};
}

namespace {

DMS dmsOf(double angle)
{
    DMS r;
    r.sign = angle >= 0 ? 1 : -1;
    const double a = std::abs(angle);
    r.degrees = num::truncToI32(a);
    const double m = (a - std::trunc(a)) * 60;
    r.minutes = num::truncToI32(m);
    r.seconds = num::truncToI32((m - std::trunc(m)) * 60);
    return r;
}

std::string dmsText(const DMS &d, const char *negative, const char *positive)
{
    return std::to_string(d.degrees) + '\xB0' + std::to_string(d.minutes) + '\'' +
           std::to_string(d.seconds) + "\" " + (d.sign < 0 ? negative : positive);
}

} // namespace

double TMapPage::latitudeOf(std::int32_t y) const
{
    const double h = halfCircumference_;
    const double lat = foldOnce(y, h, false) * 180 / h + latOffset_;
    return foldOnce(lat, 90, true);
}

DMS TMapPage::LinearToLatDMS(std::int32_t y) const { return dmsOf(latitudeOf(y)); }

DMS TMapPage::LinearToLonDMS(std::int32_t x, std::int32_t y) const
{
    const double h = halfCircumference_;
    const double d = num::truncToI32(std::cos(latitudeOf(y) * kPi / 180) * h);
    const double lon = d != 0 ? foldOnce(x, d, false) * 180 / d + lonOffset_ : 180.0 + lonOffset_;
    return dmsOf(foldOnce(lon, 180, true));
}

std::string TMapPage::LatitudeText(std::int32_t y) const { return dmsText(LinearToLatDMS(y), "N", "S"); }

std::string TMapPage::LongitudeText(std::int32_t x, std::int32_t y) const
{
    return dmsText(LinearToLonDMS(x, y), "W", "O");
}

std::string TMapPage::LinearToKmText(std::int32_t v) const
{
    const std::int64_t metres = std::int64_t(v) * discret_ / 100;
    const std::int64_t km = metres / 1000;
    const std::int64_t r = metres - 1000 * km;
    if (km == 0) return std::to_string(r);
    const std::int64_t a = r < 0 ? -r : r;
    const char *pad = a == 0 ? "00" : a < 10 ? "00" : a < 100 ? "0" : "";
    return std::to_string(km) + ' ' + pad + std::to_string(a);
}

// ---- Chunk ---------------------------------------------------------------------------------

std::int64_t TMapPage::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Page);
    w.writeInt32(radius_);
    w.writeInt32(discret_);
    w.writeFloat(latOffset_);
    w.writeFloat(lonOffset_);
    w.writeChild(*schema_);
    w.writeChild(*values_);
    w.writeInt32(layers_.size());
    for (const TMapObjects *layer : layers_) w.writeChild(*layer);
    w.writeChild(*commLevels_);
    return w.finish();
}

std::int64_t TMapPage::ReadChunk(ByteStream &stream, std::int64_t position)
{
    ChunkReader r(stream, position);
    if (r.tag() != chunktag::Page && r.tag() != chunktag::PageV1) return r.finish();
    r.readInt32(radius_);
    r.readInt32(discret_);
    // A stored radius is kept as it is, also when its half circumference does not fit.
    halfCircumference_ = HalfCircumferenceOf(radius_);
    if (r.tag() == chunktag::Page) {
        r.readFloat(latOffset_);
        r.readFloat(lonOffset_);
    }
    r.readChild(*schema_);
    r.readChild(*values_);
    EnsureDefaultParams();
    std::int32_t layerCount = 0;
    if (r.readCount(layerCount, docfile::FrameSize)) {
        std::int32_t i = 0;
        for (; i < layerCount && r.more(); ++i) {
            currentLayer_ = AddLayer();
            if (!r.readChild(*layers_.at(currentLayer_))) {
                layers_.remove(currentLayer_);
                currentLayer_ = layers_.size() - 1;
            }
        }
        r.countUnread(chunktag::kindOf(chunktag::Layer), layerCount - i);
    }
    r.readChild(*commLevels_);
    return r.finish();
}

// ---- Script members ------------------------------------------------------------------------

std::span<const Member<TMapPage>> TMapPage::members()
{
    static const Member<TMapPage> table[] = {
        {1, "BGColor", MemberKind::GetPut, "v", &TMapPage::BGColor},
        {2, "Communications", MemberKind::Get, "", &TMapPage::Communications},
        {3, "Discret", MemberKind::Get, "", &TMapPage::Discret},
        {4, "Map", MemberKind::Get, "", &TMapPage::Map},
        {5, "Params", MemberKind::Get, "", &TMapPage::Params},
        {6, "Radius", MemberKind::Get, "", &TMapPage::Radius},
        {7, "Scale", MemberKind::GetPut, "v", &TMapPage::Scale},
        {8, "GetSize", MemberKind::Method, "vvvv", &TMapPage::GetSizeMember},
        {9, "GetViewCoord", MemberKind::Method, "vv", &TMapPage::GetViewCoordMember},
        {10, "SetViewCoord", MemberKind::Method, "ii", &TMapPage::SetViewCoordMember},
        {11, "GeoToLinearCoord", MemberKind::Method, "ddvv", &TMapPage::GeoToLinearCoordMember},
        {12, "LinearToGeoCoord", MemberKind::Method, "iivv", &TMapPage::LinearToGeoCoordMember},
        {13, "GetXCoord", MemberKind::Method, "dd", &TMapPage::GetXCoord},
        {14, "GetYCoord", MemberKind::Method, "dd", &TMapPage::GetYCoord},
        {15, "GetLatitude", MemberKind::Method, "ii", &TMapPage::GetLatitude},
        {16, "GetLongitude", MemberKind::Method, "ii", &TMapPage::GetLongitude},
    };
    return table;
}

void TMapPage::BGColor(Invocation &call)
{
    std::int32_t color = 0;
    if (call.isPut() && VariantToInt(&call.variantArg(0), color)) set_BGColor(std::uint32_t(color));
    call.returnInt(std::int32_t(bgColor_));
}

void TMapPage::Communications(Invocation &call) { call.returnChild(commLevels_); }
void TMapPage::Discret(Invocation &call) { call.returnInt(discret_); }
void TMapPage::Map(Invocation &call) { call.returnNew(new TMapLevels(this)); }
void TMapPage::Params(Invocation &call) { call.returnChild(values_); }
void TMapPage::Radius(Invocation &call) { call.returnInt(radius_); }

void TMapPage::Scale(Invocation &call)
{
    std::int32_t zoom = 0;
    if (call.isPut() && VariantToInt(&call.variantArg(0), zoom)) set_Scale(zoom);
    call.returnInt(zoom_);
}

void TMapPage::GetSizeMember(Invocation &call)
{
    const MapBounds b = GetSize();
    call.returnFields({{"X", b.x}, {"Y", b.y}, {"Width", b.width}, {"Height", b.height}});
}

void TMapPage::GetViewCoordMember(Invocation &call)
{
    call.returnFields({{"XCoord", viewOrigin_.x}, {"YCoord", viewOrigin_.y}});
}

void TMapPage::SetViewCoordMember(Invocation &call)
{
    SetViewCoord(call.intArg(0), call.intArg(1));
}

void TMapPage::GeoToLinearCoordMember(Invocation &call)
{
    const MapPoint p = GeoToLinearCoord(num::single(call.doubleArg(0)), num::single(call.doubleArg(1)));
    call.returnFields({{"X", p.x}, {"Y", p.y}}, 2);
}

void TMapPage::LinearToGeoCoordMember(Invocation &call)
{
    const GeoPoint g = LinearToGeoCoord(call.intArg(0), call.intArg(1), 1.0, 1.0);
    call.returnFields({{"Lat", double(g.lat)}, {"Lon", double(g.lon)}}, 2);
}

void TMapPage::GetXCoord(Invocation &call)
{
    if (!call.wantsResult()) return;
    call.returnInt(GeoToLinearCoord(num::single(call.doubleArg(0)), num::single(call.doubleArg(1))).x);
}

void TMapPage::GetYCoord(Invocation &call)
{
    if (!call.wantsResult()) return;
    call.returnInt(GeoToLinearCoord(num::single(call.doubleArg(0)), num::single(call.doubleArg(1))).y);
}

void TMapPage::GetLatitude(Invocation &call)
{
    if (!call.wantsResult()) return;
    call.returnDouble(LinearToGeoCoord(call.intArg(0), call.intArg(1), 1.0, 1.0).lat);
}

void TMapPage::GetLongitude(Invocation &call)
{
    if (!call.wantsResult()) return;
    call.returnDouble(LinearToGeoCoord(call.intArg(0), call.intArg(1), 1.0, 1.0).lon);
}

// ---- TMapLevels ----------------------------------------------------------------------------

std::span<const Member<TMapLevels>> TMapLevels::members()
{
    static const Member<TMapLevels> table[] = {
        {1, "Count", MemberKind::Get, "", &TMapLevels::Count},
        {2, "Layer", MemberKind::Get, "i", &TMapLevels::Layer},
        {3, "Add", MemberKind::Method, "", &TMapLevels::Add},
        {4, "Delete", MemberKind::Method, "i", &TMapLevels::Delete},
        {5, "Insert", MemberKind::Method, "i", &TMapLevels::Insert},
    };
    return table;
}

TMapLevels::TMapLevels(TMapPage *page) : page_(page)
{
    page_->AddRef();
}

TMapLevels::~TMapLevels()
{
    page_->Release();
}

void TMapLevels::Count(Invocation &call) { call.returnInt(page_->get_LayerCount()); }
void TMapLevels::Layer(Invocation &call) { call.returnChild(page_->get_Layer(call.intArg(0))); }
void TMapLevels::Add(Invocation &call) { call.returnInt(page_->AddLayer()); }
void TMapLevels::Delete(Invocation &call) { page_->DeleteLayer(call.intArg(0)); }
void TMapLevels::Insert(Invocation &call) { page_->InsertLayer(call.intArg(0)); }
