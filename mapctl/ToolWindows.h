// The tool windows the map view works with, as the view sees them: the layers window that
// shows the current page's layers, the find window and the comm state selector. Their
// windows are built on these interfaces; the view holds each through them.
#pragma once

#include "docmodel/TMapLayersEdit.h"

#include <QPoint>

#include <cstdint>
#include <functional>

class TMapComm;
class TMapPage;

// A layers window: shows a page's map layers (tab 0) and comm layers (tab 1) and tells
// its host when a layer's visibility or the shown page changed.
class MapLayersPanel : public TMapLayersEdit {
public:
    std::function<void()> OnMapLayersVisibleChange;
    std::function<void()> OnCommLayersVisibleChange;
    std::function<void()> OnPageChange;

    virtual int activeTab() const = 0;
    virtual bool isShown() const = 0;
    virtual void setShown(bool shown) = 0;
};

// A layers editor without a window: it keeps the page it is given, on tab 0, for hosts
// that show the layers in a window of their own.
class PageKeepingLayersPanel : public MapLayersPanel {
public:
    TMapPage *get_MapPage() const override { return page_; }
    void set_MapPage(TMapPage *page) override { page_ = page; }
    int activeTab() const override { return 0; }
    bool isShown() const override { return false; }
    void setShown(bool) override {}

private:
    TMapPage *page_ = nullptr;
};

// The find window: looks for map objects of a page and reports the point of a found one.
class MapFindWindow {
public:
    virtual ~MapFindWindow() = default;

    // Called with the map point of the element the user picked.
    std::function<void(std::int32_t x, std::int32_t y)> OnFocused;

    // Shows the window for `page` at the screen position, centred on the screen when both
    // coordinates are negative.
    virtual void ShowFor(TMapPage *page, int x, int y) = 0;
    // The page to search; none empties the window.
    virtual void SetPage(TMapPage *page) = 0;
    virtual bool isShown() const = 0;
};

// The popup that switches a comm between the states of its state table.
class MapStateSelector {
public:
    virtual ~MapStateSelector() = default;

    // Called after the popup changed a comm's state.
    std::function<void()> OnChange;

    virtual void Open(TMapComm *comm, QPoint screenPosition) = 0;
    // Lets go of the comm it shows (the document it belongs to is going).
    virtual void Close() = 0;
};
