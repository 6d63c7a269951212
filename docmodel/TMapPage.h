// A map page: its map layers (index 0 drawn first), its comm layers, background brush,
// window and view geometry, globe radius and discreteness, and its own property schema
// and values; and `TMapLevels`, the script view of a page's map layers made per access.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/TBMP.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/SelectedSet.h"
#include "docmodel/TParams.h"
#include "scriptbase/ScriptObject.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace gdi {
class Dc;
}

class PaintTarget;
class TMapCommLevels;
class TMapDocument;
class TMapLayersEdit;

// Where a page paints, with its size and position in pixels; all 0 until the view sets it.
struct PageWindow {
    PaintTarget *target = nullptr;
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A geographic point in degrees, single precision as the conversions produce it.
struct GeoPoint {
    float lat = 0;
    float lon = 0;
};

struct MapPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A rectangle in map points, right and bottom outside it.
struct MapRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// An angle as a sign (1 or -1) and whole degrees, minutes and seconds of its size.
struct DMS {
    std::int32_t sign = 1;
    std::int32_t degrees = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    bool operator==(const DMS &) const = default;
};

struct MapBounds {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class TMapPage : public ScriptClass<TMapPage> {
public:
    static std::span<const Member<TMapPage>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    static constexpr std::int32_t DefaultRadius = 637103200; // centimetres
    static constexpr std::int32_t DefaultDiscret = 100;      // centimetres per map point
    // A page made with a radius whose half circumference does not fit takes these.
    static constexpr std::int32_t FallbackRadius = 6300000;
    // Fixed schema IDs.
    enum : std::int32_t { PageKey = 0, PageName = 1, AdjustmentX = 2, AdjustmentY = 3 };
    // The grid: a line every GridStep map points (none for 0 or less); the low byte of
    // GridLabels non-zero draws labels, its second byte 1 gives them in degrees, 0 in
    // kilometres (another value gives empty labels). Nothing in the program changes them.
    std::int32_t GridStep = 100;
    std::uint32_t GridLabels = 258;

    // The document is not counted.
    explicit TMapPage(TMapDocument *document, std::int32_t radius = DefaultRadius,
                      std::int32_t discret = DefaultDiscret);

    // The map distance that spans 180 degrees of latitude: trunc(single(radius * pi)).
    static std::int32_t HalfCircumferenceOf(std::int32_t radius);

    // Map layers.
    int get_LayerCount() const { return layers_.size(); }
    TMapObjects *get_Layer(std::int64_t index) const { return layers_.at(index); }
    int IndexOfLayer(const TMapObjects *layer) const { return layers_.indexOf(layer); }
    TMapObjects *get_CurrentLayer() const { return layers_.at(currentLayer_); }
    std::int32_t currentLayerIndex() const { return currentLayer_; }
    // Written by the layer editor; not adjusted by layer inserts, deletes or moves.
    void setCurrentLayerIndex(std::int32_t index) { currentLayer_ = index; }
    // The objects of the page's layers that are selected (TMapObject::setSelected).
    SelectedSet<TMapObject> &selectedObjects() { return selectedObjects_; }

    int AddLayer();
    void InsertLayer(std::int64_t index);
    void DeleteLayer(std::int64_t index);
    std::int64_t MoveLayerDown(std::int64_t index);
    std::int64_t MoveLayerUp(std::int64_t index);
    void NotifyLayersEditor();
    void SetLayersEditor(TMapLayersEdit *editor);
    TMapLayersEdit *layersEditor() const { return layersEditor_; }

    TMapCommLevels *commLevels() const { return commLevels_; }
    TParams *schema() const { return schema_; }
    TObjectParam *values() const { return values_; }
    void EnsureDefaultParams();

    // The selection frame the map editor drags, and whether a drag is going on (its
    // handles are drawn only when not).
    MapRect SelectionFrame;
    bool FrameArmed = false;

    std::uint32_t get_BGColor() const { return bgColor_; }
    void set_BGColor(std::uint32_t color) { bgColor_ = color; }

    std::int32_t radius() const { return radius_; }
    std::int32_t discret() const { return discret_; }
    std::int32_t halfCircumference() const { return halfCircumference_; }
    float latOffset() const { return latOffset_; }
    float lonOffset() const { return lonOffset_; }

    // View geometry.
    void SetWindow(const PageWindow &window);
    const PageWindow &window() const { return window_; }
    // 0 means 100 with the view as large as the window.
    void set_Scale(std::int32_t zoom);
    std::int32_t get_Scale() const { return zoom_; }
    MapPoint viewSize() const { return viewSize_; }
    // Sets the view origin folded once round the globe.
    void SetViewCoord(std::int32_t x, std::int32_t y);
    MapPoint GetViewCoord() const { return viewOrigin_; }
    // The bounds of everything on the page; all zeros for an empty page.
    MapBounds GetSize() const;

    // Hit tests on the current layer: the drawn list of the last paint for a point inside
    // the view, all its objects elsewhere; tried from the top down. None for a hidden or
    // missing current layer.
    TMapObject *ObjectAt(std::int32_t x, std::int32_t y) const;
    // The top-most polyline or polygon with a vertex near the point, and that vertex.
    TMapObject *VertexAt(std::int32_t x, std::int32_t y, int &vertex) const;

    // Geography. The y axis carries the latitude (growing downwards), the x axis the
    // longitude, a parallel shrinking with the cosine of its latitude.
    MapPoint GeoToLinearCoord(float lat, float lon) const;
    GeoPoint LinearToGeoCoord(std::int32_t x, std::int32_t y, double latFactor, double lonFactor) const;
    MapPoint DMSToLinear(std::int32_t lonDegrees, std::int32_t lonMinutes, std::int32_t lonSeconds,
                         std::int32_t latDegrees, std::int32_t latMinutes, std::int32_t latSeconds) const;
    DMS LinearToLatDMS(std::int32_t y) const;
    DMS LinearToLonDMS(std::int32_t x, std::int32_t y) const;
    // Grid label texts, like 55°30'0" S, 37°0'0" O (the degree sign is byte 0xB0) and 12 345.
    std::string LatitudeText(std::int32_t y) const;
    std::string LongitudeText(std::int32_t x, std::int32_t y) const;
    std::string LinearToKmText(std::int32_t v) const;

    // ---- Painting (TMapPagePaint.cpp) ----
    TBMP &BackgroundPicture() { return *background_; }
    // The page content for a window of w x h pixels whose top-left shows the map point
    // (ox, oy) at the page's zoom: background, picture, visible layers (each rebuilding its
    // drawn list), comm layers, selection frame.
    void DrawContent(gdi::Dc &dc, std::int32_t ox, std::int32_t oy, std::int32_t w, std::int32_t h);
    // What Paint draws on a context of the window's size: the content at the view origin,
    // the document's paint callback, the grid with its labels and the compass.
    void PaintOn(gdi::Dc &dc);
    // PaintOn into a new window-sized image; null for an empty (or oversized) window.
    QImage PaintImage();
    // Paints the page into its window's target in one step; nothing without a target.
    void Paint();

    TMapDocument *document() const { return document_.get(); }
    // Raises the document's revision (TParams::changed): every change of what the page
    // saves passes through it.
    void changed() { schema_->changed(); }
    // Puts the page (its layers and comm layers) under `document`; none detaches it.
    void attachDocument(TMapDocument *document);
    // The collection lets the page go: no document, no layers editor.
    void detach();

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

protected:
    ~TMapPage() override;

private:
    // The latitude of a map y in degrees, folded once each way.
    double latitudeOf(std::int32_t y) const;
    // Offers `tryObject` the hit candidates of the current layer from the top down until it
    // answers true.
    template <class F>
    void forEachHitCandidate(std::int32_t x, std::int32_t y, F tryObject) const;

    void BGColor(Invocation &call);
    void Communications(Invocation &call);
    void Discret(Invocation &call);
    void Map(Invocation &call);
    void Params(Invocation &call);
    void Radius(Invocation &call);
    void Scale(Invocation &call);
    void GetSizeMember(Invocation &call);
    void GetViewCoordMember(Invocation &call);
    void SetViewCoordMember(Invocation &call);
    void GeoToLinearCoordMember(Invocation &call);
    void LinearToGeoCoordMember(Invocation &call);
    void GetXCoord(Invocation &call);
    void GetYCoord(Invocation &call);
    void GetLatitude(Invocation &call);
    void GetLongitude(Invocation &call);

    // Before the layers: it outlives them, whose objects leave it as they go.
    SelectedSet<TMapObject> selectedObjects_;
    OwnedList<TMapObjects> layers_;
    TMapLayersEdit *layersEditor_ = nullptr;
    std::int32_t currentLayer_ = -1;
    TMapCommLevels *commLevels_;
    // Background brush: solid, with this colour.
    std::uint32_t bgColor_ = 0x7F7F7F;
    std::unique_ptr<TBMP> background_;
    PageWindow window_;
    MapPoint viewOrigin_;
    MapPoint viewSize_;
    std::int32_t zoom_ = 100;
    TParams *schema_;
    TObjectParam *values_;
    std::int32_t radius_;
    std::int32_t halfCircumference_;
    std::int32_t discret_;
    float latOffset_ = 0;
    float lonOffset_ = 0;
    ParentPointer<TMapDocument> document_;
};

class TMapLevels : public ScriptClass<TMapLevels> {
public:
    static std::span<const Member<TMapLevels>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    // Holds one reference on the page.
    explicit TMapLevels(TMapPage *page);

protected:
    ~TMapLevels() override;

private:
    void Count(Invocation &call);
    void Layer(Invocation &call);
    void Add(Invocation &call);
    void Delete(Invocation &call);
    void Insert(Invocation &call);

    TMapPage *page_;
};
