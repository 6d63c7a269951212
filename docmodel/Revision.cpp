#include "docmodel/Revision.h"

std::uint64_t Revision::next()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
