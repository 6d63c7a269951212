// The program's own control classes for the ActiveX host of designed forms: the map view
// and the code editor. They join the class table of the process at start-up
// (RegisterControlClasses), and their registry entries (name, ProgID, the "Control" mark the
// settings window lists classes by, and the toolbox bitmap of the component palette, taken
// from the glyph strip beside the program) are written at start-up and by self-registration,
// and removed with it.
#pragma once

#include "codeedit/ControlClassTable.h"

#include <QString>

#include <string>
#include <vector>

namespace registry { class Registry; }

namespace controls {

// The glyph strip beside the program that the toolbox bitmaps name.
inline constexpr const char *GlyphFileName = "KivControls.bmp";

struct ControlClass {
    std::string classId; // registry form
    std::string progId;
    std::string name;
    int glyph; // its bitmap in the glyph strip
};
const std::vector<ControlClass> &ControlClasses();

// The registry entries under HKEY_CLASSES_ROOT "CLSID\{class id}", the toolbox bitmaps
// naming the glyph strip in `programFolder`; false when an entry could not be written.
bool WriteControlEntries(registry::Registry &reg, const QString &programFolder);
void RemoveControlEntries(registry::Registry &reg);

} // namespace controls
