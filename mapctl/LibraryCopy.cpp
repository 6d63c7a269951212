#include "mapctl/LibraryCopy.h"

#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObjects.h"

namespace editcopy {

int MapMarkByGuid(const TMapDocument &from, int index, TMapDocument &to)
{
    const TMapObject *entry = from.mapMarks()->get_MapObject(index);
    if (!entry) return -1;
    TMapObjects &library = *to.mapMarks();
    const int found = library.FindByGUID(entry->values()->GetValue(TMapObjects::Guid));
    if (found >= 0) return found;
    const int added = library.Add(entry->type());
    CopyByStream(*entry, *library.get_MapObject(added));
    return added;
}

int MapCommMarkByGuid(const TMapDocument &from, int index, TMapDocument &to)
{
    const TMapMark *entry = from.commMarks()->get_Items(index);
    if (!entry) return -1;
    TMapMarks &library = *to.commMarks();
    // A mark made since the last load has no GUID yet: it matches nothing.
    const std::string guid = entry->values()->GetValue(TMapMarks::kGuid);
    const int found = guid.empty() ? -1 : library.FindByGUID(guid);
    if (found >= 0) return found;
    const int added = library.Add();
    CopyByStream(*entry, *library.get_Items(added));
    return added;
}

} // namespace editcopy
