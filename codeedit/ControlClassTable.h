// Our own control classes in the class table of the process: the map view and the code
// editor, which designed forms' ActiveX hosts create by class id. The environment and the
// run-time both register them at start-up.
#pragma once

namespace controls {

// Makes every class known to the class table of this process (once).
void RegisterControlClasses();

} // namespace controls
