#include "ide/ControlClasses.h"

#include "codeedit/KivQuillpadControl.h"
#include "mapctl/TKivStradaControl.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"

#include <QDir>

namespace controls {

namespace {
using registry::Hive;
std::string classKey(const ControlClass &cls) { return "CLSID\\" + cls.classId; }
} // namespace

const std::vector<ControlClass> &ControlClasses()
{
    static const std::vector<ControlClass> classes = {
        {GuidToString(CLSID_KivStrada), ProgID_KivStrada, "KivStrada map view", 1},
        {GuidToString(CLSID_KivQuillpad_Editor), ProgID_KivQuillpad_Editor, "Kiv Quillpad code editor", 2},
    };
    return classes;
}

bool WriteControlEntries(registry::Registry &reg, const QString &programFolder)
{
    const std::string strip =
        cp1251::fromQString(QDir::cleanPath(QDir(programFolder).absoluteFilePath(QString::fromLatin1(GlyphFileName))));
    bool written = true;
    for (const ControlClass &cls : ControlClasses()) {
        const std::string key = classKey(cls);
        written = reg.writeValue(Hive::ClassesRoot, key, "", cls.name) &&
                  reg.writeValue(Hive::ClassesRoot, key + "\\ProgID", "", cls.progId) &&
                  reg.createKey(Hive::ClassesRoot, key + "\\Control") &&
                  reg.writeValue(Hive::ClassesRoot, key + "\\ToolboxBitmap32", "",
                                 strip + "," + std::to_string(cls.glyph)) &&
                  written;
    }
    return written;
}

void RemoveControlEntries(registry::Registry &reg)
{
    for (const ControlClass &cls : ControlClasses()) reg.deleteKey(Hive::ClassesRoot, classKey(cls));
}

} // namespace controls
