#include "mapctl/CommMarkUses.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"

namespace commmarks {

namespace {

void forEachIn(const TMapCommLevels &levels, const std::function<void(TMapComm &)> &visit)
{
    for (int l = 0; l < levels.get_Count(); ++l) {
        const TMapComms &comms = *levels.get_Layer(l);
        for (int c = 0; c < comms.get_Count(); ++c) visit(*comms.get_CommObject(c));
    }
}

bool uses(const TMapComm &comm, int index)
{
    if (comm.get_MarkIndex() == index || comm.get_FillMarkIndex() == index) return true;
    const TMapCommStatus &states = *comm.states();
    for (int s = 0; s < states.get_Count(); ++s)
        if (states.GetMarkIndex(s) == index) return true;
    return false;
}

} // namespace

void ForEachComm(const TMapDocument &document, const std::function<void(TMapComm &)> &visit)
{
    const TMapPages &pages = *document.pages();
    for (int p = 0; p < pages.get_Count(); ++p) forEachIn(*pages.get_Page(p)->commLevels(), visit);
    forEachIn(*document.commLibrary(), visit);
}

int CountUses(const TMapDocument &document, int index)
{
    int count = 0;
    ForEachComm(document, [&count, index](TMapComm &comm) { count += uses(comm, index) ? 1 : 0; });
    return count;
}

void MakeRoomAt(const TMapDocument &document, int index)
{
    ForEachComm(document, [index](TMapComm &comm) { comm.ShiftMarkIndices(index, +1); });
}

void CloseGapAt(const TMapDocument &document, int index)
{
    ForEachComm(document, [index](TMapComm &comm) { comm.ShiftMarkIndices(index, -1); });
}

void Swap(const TMapDocument &document, int from, int to)
{
    ForEachComm(document, [from, to](TMapComm &comm) { comm.SwapMarkIndices(from, to); });
}

} // namespace commmarks
