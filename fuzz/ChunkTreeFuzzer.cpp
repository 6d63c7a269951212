// vmdtool's chunk tree, which shows any file a developer points it at: the walk must end
// within its bounds on any bytes.
#include "tools/vmdtool/ChunkTree.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    (void)DumpChunkTree(std::span<const std::uint8_t>(data, size));
    return 0;
}
