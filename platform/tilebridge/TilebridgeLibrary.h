// The tile library as the program uses it: a ProgramLibrary (loaded by absolute path, once,
// and kept loaded), by default from the program's own folder.
#pragma once

#include "platform/tilebridge/TilebridgeEntries.h"
#include "platform/sharedlib/ProgramLibrary.h"

namespace tilebridge {

using TilebridgeLibrary = ProgramLibrary;

// The library in the folder of the running program.
inline QString defaultLibraryPath() { return ProgramLibrary::inProgramFolder(kLibraryFileName); }

} // namespace tilebridge
