#include "runtime/RunTimeForms.h"

#include "codeedit/ControlClassTable.h"
#include "docmodel/formwindows/FormWindows.h"

void InstallRunTimeForms()
{
    InstallFormWindows();
    controls::RegisterControlClasses();
}
