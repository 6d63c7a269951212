/*
 * Delegates to each control's own registration function, the map view before the editor.
 */
#include "codeedit/ControlClassTable.h"

#include "codeedit/KivQuillpadControl.h"
#include "mapctl/TKivStradaControl.h"

namespace controls {

void RegisterControlClasses()
{
    RegisterKivStradaClass();
    RegisterKivQuillpadClass();
}

} // namespace controls
