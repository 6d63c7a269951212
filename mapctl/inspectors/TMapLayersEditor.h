// The layer editor: a tool window with the map layers (tab "Слои") and the comm layers
// (tab "Коммуникации") of one page. A click makes a layer the page's current one, a double
// click shows or hides it, and two context menus create, delete, rename, reorder and hide
// layers. The document tells it the page to show through TMapLayersEdit; the map view
// takes it as its layers window (MapLayersPanel), whose events follow the editor's own.
//
// The page is held by a counted reference, so a page that its document lets go while it
// is shown stays valid (and detached) until the editor shows another.
#pragma once

#include "dialogs/TKivDialogs.h"
#include "mapctl/ToolWindows.h"
#include "mapctl/inspectors/InspectorWindow.h"
#include "platform/com/ComPtr.h"

#include <QPointer>

class LayerListBox;
class QAction;
class QMenu;
class QTabWidget;
class TMapCommLevels;
class TMapPage;

class TMapLayersEditor : public MapLayersPanel {
public:
    // Floating without a parent control, docked into it otherwise; hidden, with no page.
    explicit TMapLayersEditor(QWidget *parent = nullptr);
    ~TMapLayersEditor() override;
    TMapLayersEditor(const TMapLayersEditor &) = delete;
    TMapLayersEditor &operator=(const TMapLayersEditor &) = delete;

    TMapPage *get_MapPage() const override { return page_.get(); }
    void set_MapPage(TMapPage *page) override;

    bool get_Visible() const;
    void set_Visible(bool visible);
    // Moves the window; its size stays.
    void SetBounds(int left, int top);
    void set_Align(int align);
    bool get_ReadOnly() const { return readOnly_; }
    // Read-only lists offer no context menu; clicks still choose and show or hide layers.
    void set_ReadOnly(bool readOnly);
    // 0 "Слои", 1 "Коммуникации".
    int ActivePageIndex() const;
    // Docks the window into `parent`, or floats it with a sizeable border for none.
    void set_Parent(QWidget *parent);

    int activeTab() const override { return ActivePageIndex(); }
    bool isShown() const override { return get_Visible(); }
    void setShown(bool shown) override { set_Visible(shown); }

    // A map layer's visibility or the layer order changed, or a map layer was deleted.
    NotifyEvent OnMapVisibleChange;
    // A comm layer's visibility changed or a comm layer was deleted.
    NotifyEvent OnCommsVisibleChange;
    // The tab, the current map layer or the current comm layer changed.
    NotifyEvent OnEditChange;

    // The service the dialogs go through.
    TKivDialogs &dialogs() { return dialogs_; }

    InspectorWindow *window() const { return window_; }
    QTabWidget *pageControl() const { return pageControl_; }
    LayerListBox *layersList() const { return layersList_; }
    LayerListBox *levelsList() const { return levelsList_; }
    QMenu *layerMenu() const { return layerMenu_; }
    QMenu *levelMenu() const { return levelMenu_; }

private:
    // Each event, and the map view's event of the same meaning.
    void tellMapVisible(QObject *sender);
    void tellCommsVisible(QObject *sender);
    void tellEditChange();

    TMapCommLevels *commLevels() const;
    void fillLayers();
    void fillLevels();

    void layersClick();
    void layersDoubleClick();
    void levelsClick();
    void levelsDoubleClick();
    void PageChange();

    void newLayer();
    void deleteLayer(QAction *sender);
    void layerProperties();
    void moveLayer(QAction *sender, bool up);
    void newLevel();
    void deleteLevel(QAction *sender);
    void toggleLevelHidden();
    void levelProperties();

    QPointer<InspectorWindow> window_;
    LayerListBox *layersList_;
    LayerListBox *levelsList_;
    QMenu *layerMenu_;
    QMenu *levelMenu_;
    ComPtr<TMapPage> page_;
    QTabWidget *pageControl_;
    bool readOnly_ = false;
    TKivDialogs dialogs_;
};
