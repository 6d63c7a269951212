#include "tools/vmdtool/ModelSummary.h"

#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapScriptData.h"
#include "platform/text/Cp1251.h"

#include <cstdio>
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

const char *kindName(std::int32_t type)
{
    static const char *names[] = {"raster", "polyline", "library mark", "multi-state mark"};
    return names[type];
}

// One line per object: its kind, box and colour, what its type holds, and its caption.
void writeObjects(std::ostringstream &out, const char *indent, const TMapObjects &layer)
{
    char colour[16];
    for (int i = 0; i < layer.get_Count(); ++i) {
        const TMapObject &o = *layer.get_MapObject(i);
        std::snprintf(colour, sizeof colour, "0x%08X", unsigned(o.get_Color()));
        out << indent << "object " << i << ": " << kindName(o.type()) << " at " << o.x() << ' ' << o.y()
            << ", size " << o.width() << 'x' << o.height() << ", colour " << colour;
        switch (o.type()) {
        case TMapObject::Raster:
            out << ", " << o.wordsPerRow() << " words x " << o.rows() << " rows";
            break;
        case TMapObject::Polyline:
            out << ", " << o.TopsCount() << " vertices, line width " << int(o.LineWidth()) << ", mark "
                << o.markIndex();
            break;
        case TMapObject::LibraryMark:
            out << ", mark " << o.markIndex() << ", state " << o.currentState();
            break;
        default:
            out << ", " << o.stateMarks()->get_Count() << " states, state " << o.currentState();
            break;
        }
        const std::string caption = o.values()->GetValue(TMapObjects::Caption);
        if (!caption.empty()) out << ", caption \"" << cp1251::toUtf8(caption) << '"';
        out << '\n';
    }
}

} // namespace

std::string SummarizeDocument(const TMapDocument &doc)
{
    std::ostringstream out;
    out << "document\n";
    writeValues(out, "  ", *doc.values());
    out << "  map marks: " << doc.mapMarks()->get_Count() << " objects, "
        << doc.mapMarks()->objectSchema()->get_Count() << " object properties\n";
    writeObjects(out, "    ", *doc.mapMarks());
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
                << (layer.Visible() ? "" : " hidden") << ", " << layer.get_Count() << " objects, "
                << layer.objectSchema()->get_Count() << " object properties\n";
            writeObjects(out, "      ", layer);
        }
    }
    const TMapScriptData &script = *doc.scriptData();
    out << "script data: " << script.Menus()->get_Count() << " menus, " << script.Functions()->get_Count()
        << " functions (" << script.Functions()->get_LanguageName() << "), " << script.Forms()->get_Count()
        << " forms\n";
    return out.str();
}
