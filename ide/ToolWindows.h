// The tool windows the main and editor windows drive but do not own: the object-model
// inspector, the objects window, the template window and the form designer. Each is reached
// through this small interface; the defaults do nothing, so the environment runs (and is
// tested) before or without a particular window.
#pragma once

#include <QString>

#include <optional>
#include <string>

class QWidget;

class InspectorTool {
public:
    enum Panel { TreePanel = 1, DesignerPanel = 2, MapInspectorsPanel = 3 };
    virtual ~InspectorTool() = default;
    virtual QWidget *window() { return nullptr; }
    // Clears the object-model tree.
    virtual void FormDestroy() {}
    virtual void LoadTree(int /*kind*/) {}
    virtual void LoadDictionary(const std::string & /*text*/) {}
    // Shows only that panel.
    virtual void ShowPanel(Panel) {}
    // The hosts the map property inspector and the layer inspector dock into.
    virtual QWidget *PropertyPanel() { return nullptr; }
    virtual QWidget *LayerPanel() { return nullptr; }
};

class ObjectsWindow {
public:
    virtual ~ObjectsWindow() = default;
    virtual QWidget *window() { return nullptr; }
    // The names of functions added by the design-time script, drawn in their own colour.
    virtual void ClearScriptAddedFunctions() {}
    virtual void AddScriptAddedFunction(const std::string & /*name*/) {}
    // Refills the function list, the menu tree and the form list.
    virtual void Refresh() {}
    virtual void SelectFunction(const std::string & /*name*/) {}
    virtual void RepaintFunctionList() {}
    // Refills the function list alone.
    virtual void FillFunctionList() {}
};

class TemplateChooser {
public:
    virtual ~TemplateChooser() = default;
    // The path of the template the user chose; none when cancelled or nothing was chosen.
    virtual std::optional<QString> ChooseTemplate() { return std::nullopt; }
    // Whether there is any template to offer.
    virtual bool HasTemplates() const { return false; }
};

class FormDesigner {
public:
    virtual ~FormDesigner() = default;
    // Opens a form by name in the designer; "" closes the open one.
    virtual void EditForm(const std::string & /*name*/) {}
    // Stores what the designer holds unapplied of the form of that name, when it shows it.
    virtual void ApplyForm(const std::string & /*name*/) {}
};
