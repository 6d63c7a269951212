#include "ide/Environment.h"

namespace {
InspectorTool noInspector;
ObjectsWindow noObjects;
TemplateChooser noTemplates;
FormDesigner noDesigner;
} // namespace

Environment::Environment()
    : inspector_(&noInspector), objects_(&noObjects), templates_(&noTemplates), designer_(&noDesigner)
{
}

Environment &Environment::instance()
{
    static Environment environment;
    return environment;
}

void Environment::setInspector(InspectorTool *window) { inspector_ = window ? window : &noInspector; }
void Environment::setObjects(ObjectsWindow *window) { objects_ = window ? window : &noObjects; }
void Environment::setTemplates(TemplateChooser *window) { templates_ = window ? window : &noTemplates; }
void Environment::setDesigner(FormDesigner *window) { designer_ = window ? window : &noDesigner; }
