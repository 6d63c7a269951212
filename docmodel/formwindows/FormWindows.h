// The form windows the program gives the document's script forms: each form's window is a
// FormWidget, built when the model asks for one.
#pragma once

#include "docmodel/TMapForms.h"
#include "docmodel/formwindows/FormWidget.h"

#include <QPointer>

class ScriptFormWindow final : public FormWindow {
public:
    explicit ScriptFormWindow(TMapForm &form);
    ~ScriptFormWindow() override;

    // The window's widget; null once it was destroyed from outside.
    FormWidget *widget() const { return widget_.data(); }

    bool alive() const override { return !widget_.isNull(); }
    void setCaption(const std::string &caption) override;
    void setContent(const std::string &code) override;
    void setBounds(const FormBounds &bounds) override;
    FormBounds bounds() const override;
    void show(std::int32_t mode) override;
    bool isVisible() const override;
    void setVisible(bool visible) override;
    void close() override;
    IDispatch *newObjectAt(std::int32_t index) override;
    IDispatch *newObjectByName(std::string_view name) override;

private:
    QPointer<FormWidget> widget_;
};

class ScriptFormWindowFactory final : public FormWindowFactory {
public:
    std::unique_ptr<FormWindow> create(TMapForm &form) override;
};

// Makes every form of the program build its window as a ScriptFormWindow.
void InstallFormWindows();

// The first designer control below `owner` whose Name is exactly `name`, searched depth
// first through owned components (a control, then those it owns, then the next); null
// when there is none.
class TQFControlBase;
TQFControlBase *FindComponentByName(QObject *owner, std::string_view name);
