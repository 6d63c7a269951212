#include "tools/vmdtool/ModelSummary.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapComms.h"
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

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

const char *kindName(std::int32_t type)
{
    static const char *names[] = {"raster", "polyline", "library mark", "multi-state mark"};
    return names[type];
}

// One line per object: its kind, box and colour, what its type holds, and its caption.
void writeObjects(std::ostringstream &out, const char *indent, const TMapObjects &layer)
{
    for (int i = 0; i < layer.get_Count(); ++i) {
        const TMapObject &o = *layer.get_MapObject(i);
        out << indent << "object " << i << ": " << kindName(o.type()) << " at " << o.x() << ' ' << o.y()
            << ", size " << o.width() << 'x' << o.height() << ", colour " << hex(o.get_Color());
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

// Each comm layer, each comm and each node with its flags, binding, colours and links.
void writeComms(std::ostringstream &out, const char *indent, const TMapCommLevels &levels)
{
    const std::string in(indent);
    for (int l = 0; l < levels.get_Count(); ++l) {
        const TMapComms &layer = *levels.get_Layer(l);
        out << in << "comm layer " << l << " \""
            << cp1251::toUtf8(layer.layerValues()->GetValue(TMapComms::LevelName)) << "\""
            << (layer.Visible ? "" : " invisible") << (layer.Hidden ? " hidden" : "") << ", "
            << layer.get_Count() << " comms, " << layer.commSchema()->get_Count() << " comm properties\n";
        for (int c = 0; c < layer.get_Count(); ++c) {
            const TMapComm &comm = *layer.get_CommObject(c);
            out << in << "  comm " << c << ": ";
            if (comm.isLine()) out << "line";
            else out << "device, mark " << comm.get_MarkIndex();
            out << " at " << comm.x() << ' ' << comm.y() << ", size " << comm.width() << 'x' << comm.height()
                << ", colour " << hex(comm.get_Color()) << ", width " << comm.get_Width() << ", fill mark "
                << comm.get_FillMarkIndex() << (comm.get_OneWay() ? ", one-way" : "") << ", "
                << comm.get_NodesCount() << " nodes, " << comm.states()->get_Count() << " states";
            const std::string caption = comm.values()->GetValue(TMapComm::Caption);
            if (!caption.empty()) out << ", caption \"" << cp1251::toUtf8(caption) << '"';
            out << '\n';
            for (int k = 0; k < comm.get_NodesCount(); ++k) {
                const TMapCommNode &n = *comm.get_Node(k);
                out << in << "    node " << k << ": at " << n.x() << ' ' << n.y() << ", flags "
                    << hex(n.flagsWord()) << ", bound " << n.Binding().layer << ' ' << n.Binding().object
                    << ", colours " << hex(n.activeColor()) << ' ' << hex(n.passiveColor());
                for (const TMapCommLink &link : n.links())
                    out << (&link == n.links().data() ? ", links " : " ") << link.level << '/' << link.comm
                        << '/' << link.node << ':' << link.type;
                out << '\n';
            }
        }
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
    out << "  comm library: " << doc.commLibrary()->get_Count() << " comm layers\n";
    writeComms(out, "    ", *doc.commLibrary());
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
        writeComms(out, "    ", *page.commLevels());
    }
    const TMapScriptData &script = *doc.scriptData();
    out << "script data: " << script.Menus()->get_Count() << " menus, " << script.Functions()->get_Count()
        << " functions (" << script.Functions()->get_LanguageName() << "), " << script.Forms()->get_Count()
        << " forms\n";
    return out.str();
}
