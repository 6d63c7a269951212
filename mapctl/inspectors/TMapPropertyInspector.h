// The property inspector: the component the IDE keeps for the property editor. It owns
// one editor and passes its operations through; docking moves the same editor, so its
// events and the controls that hold it stay as they are.
#pragma once

#include "mapctl/inspectors/TMapObjEdit.h"

#include <QObject>

#include <memory>

class TMapPropertyInspector : public QObject {
public:
    // A floating editor window.
    explicit TMapPropertyInspector(QObject *owner = nullptr);
    ~TMapPropertyInspector() override;

    TMapObjEdit *editor() const { return editor_.get(); }

    bool get_Visible() const { return editor_->get_Visible(); }
    void set_Visible(bool visible) { editor_->set_Visible(visible); }
    void Show() { editor_->Show(); }
    void Hide() { editor_->Hide(); }
    void SetBounds(int left, int top, int width, int height)
    {
        editor_->SetBounds(left, top, width, height);
    }
    bool get_ReadOnly() const { return editor_->get_ReadOnly(); }
    void set_ReadOnly(bool readOnly) { editor_->set_ReadOnly(readOnly); }
    void set_MapObject(TMapObject *object) { editor_->set_MapObject(object); }
    void set_MapComm(TMapComm *comm) { editor_->set_MapComm(comm); }
    void set_Parent(QWidget *parent) { editor_->set_Parent(parent); }

    const NotifyEvent &get_OnVisibleChange() const { return editor_->OnVisibleChange; }
    void set_OnVisibleChange(NotifyEvent e) { editor_->OnVisibleChange = std::move(e); }
    const NotifyEvent &get_OnPropertyChange() const { return editor_->OnPropertyChange; }
    void set_OnPropertyChange(NotifyEvent e) { editor_->OnPropertyChange = std::move(e); }

private:
    std::unique_ptr<TMapObjEdit> editor_;
};
