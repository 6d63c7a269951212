#include "tools/vmdtool/ModelSummary.h"

#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapScriptData.h"
#include "platform/text/Cp1251.h"

#include <sstream>

namespace {

void writeValues(std::ostringstream &out, const char *indent, const TObjectParam &values)
{
    for (int i = 0; i < values.get_Count(); ++i) {
        const std::int32_t id = *values.get_ID(i);
        out << indent << id << ' ' << cp1251::toUtf8(values.get_Name(id)) << " = "
            << cp1251::toUtf8(values.GetValue(id)) << '\n';
    }
}

} // namespace

std::string SummarizeDocument(const TMapDocument &doc)
{
    std::ostringstream out;
    out << "document\n";
    writeValues(out, "  ", *doc.values());
    out << "  map marks: " << doc.mapMarks()->objectSchema()->get_Count() << " object properties\n";
    out << "  comm marks: " << doc.commMarks()->get_Count() << '\n';
    const TMapPages &pages = *doc.pages();
    out << "pages: " << pages.get_Count() << ", current " << pages.get_CurrentPage() << '\n';
    for (int p = 0; p < pages.get_Count(); ++p) {
        const TMapPage &page = *pages.get_Page(p);
        out << "  page " << p << ": radius " << page.radius() << ", discreteness " << page.discret()
            << ", offsets " << page.latOffset() << ' ' << page.lonOffset() << ", "
            << page.get_LayerCount() << " layers, current layer " << page.currentLayerIndex() << '\n';
        writeValues(out, "    ", *page.values());
        for (int l = 0; l < page.get_LayerCount(); ++l) {
            const TMapObjects &layer = *page.get_Layer(l);
            out << "    layer " << l << " \"" << cp1251::toUtf8(layer.name()) << "\""
                << (layer.Visible() ? "" : " hidden") << ", " << layer.objectSchema()->get_Count()
                << " object properties\n";
        }
    }
    const TMapScriptData &script = *doc.scriptData();
    out << "script data: " << script.Menus()->get_Count() << " menus, " << script.Functions()->get_Count()
        << " functions (" << script.Functions()->get_LanguageName() << "), " << script.Forms()->get_Count()
        << " forms\n";
    return out.str();
}
