// The comm marks of a document as the comms use them: every comm of every page's comm
// layers and of the document's comm library draws with indices into the comm-mark library
// (its mark, its fill mark and the mark of each state). These passes keep those indices
// right when marks are inserted, deleted or moved, and count the comms that use a mark.
#pragma once

#include <functional>

class TMapComm;
class TMapDocument;

namespace commmarks {

// Every comm of every comm layer of every page, then of the comm library, in page, layer
// and list order.
void ForEachComm(const TMapDocument &document, const std::function<void(TMapComm &)> &visit);

// How many comms use the mark: as their mark, their fill mark or the mark of a state.
int CountUses(const TMapDocument &document, int index);
// A mark is about to be inserted at `index`: indices from it on grow by 1.
void MakeRoomAt(const TMapDocument &document, int index);
// The unused mark at `index` is about to go: indices above it drop by 1.
void CloseGapAt(const TMapDocument &document, int index);
// The marks `from` and `to` are about to change places.
void Swap(const TMapDocument &document, int from, int to);

} // namespace commmarks
