/*
 * Each form of operator new below ends in allocate(), the one place that counts and fails; the
 * nothrow forms get there through allocateOrNull(). The state is kept per thread, so arm(), the
 * code under test, disarm() and failed() must run on the same thread, and what other threads
 * allocate does not change its count. disarm() leaves the failure flag standing until the next
 * arm(), so failed() can be asked after it.
 */
#include "FailingAllocation.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Plain values, so that no allocation runs before they can be read on any thread.
thread_local bool armed = false;
// Also the number of the next allocation, as counting starts at 0.
thread_local std::int64_t made = 0;
thread_local std::int64_t failing = -1;
thread_local bool hasFailed = false;

void *allocate(std::size_t size, std::size_t alignment)
{
    if (armed) {
        // The count moves on past the chosen number, so just one allocation fails: after arm(2)
        // two succeed, the third throws, and later ones succeed again.
        if (made == failing) {
            hasFailed = true;
            ++made;
            throw std::bad_alloc();
        }
        ++made;
    }
    // malloc(0) may return null, which would look like a failure, while operator new must give a
    // real pointer.
    if (size == 0) size = 1;
    // aligned_alloc() takes a multiple of the alignment, so the size is rounded up: 100 bytes at
    // 64 become 128.
    void *p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                                                    : std::malloc(size);
    // Memory that really runs out throws too, but leaves hasFailed as it was.
    if (!p) throw std::bad_alloc();
    return p;
}

void *allocateOrNull(std::size_t size, std::size_t alignment) noexcept
{
    // The callers are noexcept, so an exception leaving them would end the program.
    try {
        return allocate(size, alignment);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

} // namespace

namespace failingallocation {

void arm(std::int64_t failingOne)
{
    made = 0;
    failing = failingOne;
    hasFailed = false;
    armed = true;
}

std::int64_t disarm()
{
    armed = false;
    return made;
}

bool failed() { return hasFailed; }

} // namespace failingallocation

constexpr std::size_t kPlain = alignof(std::max_align_t);

void *operator new(std::size_t size) { return allocate(size, kPlain); }
void *operator new[](std::size_t size) { return allocate(size, kPlain); }
void *operator new(std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void *operator new[](std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return allocateOrNull(size, kPlain); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return allocateOrNull(size, kPlain); }
void *operator new(std::size_t size, std::align_val_t a, const std::nothrow_t &) noexcept
{
    return allocateOrNull(size, std::size_t(a));
}
void *operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t &) noexcept
{
    return allocateOrNull(size, std::size_t(a));
}

// Memory from malloc() and aligned_alloc() alike goes back through free(), so the size and
// alignment arguments are not needed.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }
