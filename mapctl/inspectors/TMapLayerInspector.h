// The layer inspector: the component the IDE keeps for the layer editor. It owns one
// editor and passes its operations through; docking moves the same editor, so its events
// and the hosts that hold it stay as they are.
#pragma once

#include "mapctl/inspectors/TMapLayersEditor.h"

#include <QObject>

#include <memory>

class TMapLayerInspector : public QObject {
public:
    // A floating editor window.
    explicit TMapLayerInspector(QObject *owner = nullptr);
    ~TMapLayerInspector() override;

    TMapLayersEditor *editor() const { return editor_.get(); }

    bool get_ReadOnly() const { return editor_->get_ReadOnly(); }
    void set_ReadOnly(bool readOnly) { editor_->set_ReadOnly(readOnly); }
    bool get_Visible() const { return editor_->get_Visible(); }
    void set_Visible(bool visible) { editor_->set_Visible(visible); }
    void set_MapPage(TMapPage *page) { editor_->set_MapPage(page); }
    void set_Parent(QWidget *parent) { editor_->set_Parent(parent); }
    // Moves the window to (left, top); the width and height are not used.
    void SetBounds(int left, int top, int width, int height);

    const NotifyEvent &get_OnMapVisibleChange() const { return editor_->OnMapVisibleChange; }
    void set_OnMapVisibleChange(NotifyEvent e) { editor_->OnMapVisibleChange = std::move(e); }
    const NotifyEvent &get_OnCommsVisibleChange() const { return editor_->OnCommsVisibleChange; }
    void set_OnCommsVisibleChange(NotifyEvent e) { editor_->OnCommsVisibleChange = std::move(e); }
    const NotifyEvent &get_OnEditChange() const { return editor_->OnEditChange; }
    void set_OnEditChange(NotifyEvent e) { editor_->OnEditChange = std::move(e); }

private:
    std::unique_ptr<TMapLayersEditor> editor_;
};
