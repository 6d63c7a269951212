// Allocations on the calling thread that run out of memory where a test says: the program
// that links FailingAllocation.cpp replaces the global operator new and delete, which count
// the allocations of the thread that armed them and throw std::bad_alloc at the chosen one.
#pragma once

#include <cstdint>

namespace failingallocation {

// From here on this thread's allocations are counted; the one numbered `failing` (0 is the
// next) throws std::bad_alloc, and the others succeed. -1 fails none.
void arm(std::int64_t failing);
// Stops counting and returns how many allocations this thread made since arm().
std::int64_t disarm();
// Whether the allocation arm() chose has come (and failed).
bool failed();

} // namespace failingallocation
