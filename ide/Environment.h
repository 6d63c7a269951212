// The windows of the environment, each existing once for the life of the program; every
// window reaches the others here. The tool-window slots are never null: until a window is
// installed they hold one that does nothing.
#pragma once

#include "ide/ToolWindows.h"

class TMapWin;
class TQuillpad;
class TStartForm;

class Environment {
public:
    static Environment &instance();

    TQuillpad *main = nullptr;
    TStartForm *splash = nullptr;
    TMapWin *editor = nullptr;

    InspectorTool &inspector() const { return *inspector_; }
    ObjectsWindow &objects() const { return *objects_; }
    TemplateChooser &templates() const { return *templates_; }
    FormDesigner &designer() const { return *designer_; }
    // None puts back the window that does nothing. The caller keeps ownership.
    void setInspector(InspectorTool *window);
    void setObjects(ObjectsWindow *window);
    void setTemplates(TemplateChooser *window);
    void setDesigner(FormDesigner *window);

private:
    Environment();
    InspectorTool *inspector_;
    ObjectsWindow *objects_;
    TemplateChooser *templates_;
    FormDesigner *designer_;
};
