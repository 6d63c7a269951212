// What the document model tells the layer editor: which page to show. The editor widget
// implements it, so the model links without widgets.
#pragma once

class TMapPage;

class TMapLayersEdit {
public:
    virtual ~TMapLayersEdit() = default;

    // The page the editor shows, or none.
    virtual TMapPage *get_MapPage() const = 0;
    // Shows `page` (none empties the editor); called again with the same page after the
    // page's layers changed.
    virtual void set_MapPage(TMapPage *page) = 0;
};
