// Letting go of many elements on a thread of their own: a document that drops a layer of a
// million objects hands them over and goes on at once, while the thread destroys them in
// the order given. Only elements that nobody else holds, and whose destruction touches
// nothing another thread uses without a lock, may be handed over. The program's exit waits
// until every element handed over is gone. Where the thread cannot be started, or after it
// ended at the program's exit, the caller releases the elements itself. Once a batch is
// gone, the memory it held goes back to the system.
#pragma once

#include <vector>

class ScriptObject;

namespace backgroundrelease {

// Releases the caller's reference to each element on the release thread.
void releaseLater(std::vector<ScriptObject *> elements);
// Returns once every element handed over so far is gone.
void waitIdle();

} // namespace backgroundrelease
