#include "docmodel/SlotPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

namespace {

bool underMemoryChecker()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(RUNNING_ON_VALGRIND)
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

constexpr size_t kPages = SlotPool::kBlockBytes / SlotPool::kPageBytes;
constexpr size_t kBlockFields = 64; // the block's own fields, before its tables
// Small enough slots would number more than a 16-bit index names.
constexpr size_t kLeastSlotBytes = 32;

size_t slotBytes(size_t size, size_t alignment)
{
    const size_t align = std::max(alignment, alignof(void *));
    return (std::max(size, kLeastSlotBytes) + align - 1) & ~(align - 1);
}

// The fields, the list of freed slots (an index each) and the count of slots in use on
// each page, in whole pages.
size_t headerBytes(size_t slotSize)
{
    const size_t tables = kBlockFields + 2 * (SlotPool::kBlockBytes / slotSize) + 2 * kPages;
    return (tables + SlotPool::kPageBytes - 1) / SlotPool::kPageBytes * SlotPool::kPageBytes;
}

// Every pool of the process, for handBackAllFreePages; never destroyed, since a pool may
// go while the program exits.
struct Pools {
    std::mutex mutex;
    std::vector<SlotPool *> all;
};
Pools &pools()
{
    static auto *instance = new Pools;
    return *instance;
}

} // namespace

// Lies at the start of its block, which is aligned to its size, so a slot finds its block
// by its address. Slots at `fresh` and above were never handed out; freed ones are listed
// in the table after the fields.
struct SlotPool::Block {
    Block *previous = nullptr;
    Block *next = nullptr;
    std::uint32_t live = 0;
    std::uint32_t fresh = 0;
    std::uint32_t freed = 0; // entries in the table of freed slots
    bool open = false;
    bool pagesFreed = false; // a slot was freed since its free pages were last handed back
};

SlotPool::SlotPool(size_t slotSize, size_t alignment, Mode mode)
    : slotSize_(slotBytes(slotSize, alignment)),
      headerBytes_(headerBytes(slotSize_)),
      slotsPerBlock_(std::uint32_t((kBlockBytes - headerBytes_) / slotSize_)),
      checked_(mode == Mode::Detect && underMemoryChecker())
{
    static_assert(sizeof(Block) <= kBlockFields);
    const std::lock_guard lock(pools().mutex);
    pools().all.push_back(this);
}

SlotPool::~SlotPool()
{
    {
        const std::lock_guard lock(pools().mutex);
        std::erase(pools().all, this);
    }
    if (spare_) unmap(spare_);
}

size_t SlotPool::blocks() const
{
    const std::lock_guard lock(mutex_);
    return blocks_;
}

SlotPool::Block *SlotPool::blockOf(void *slot)
{
    return reinterpret_cast<Block *>(reinterpret_cast<std::uintptr_t>(slot) & ~(kBlockBytes - 1));
}

std::uint16_t *SlotPool::freedSlots(Block *block) const
{
    return reinterpret_cast<std::uint16_t *>(reinterpret_cast<char *>(block) + kBlockFields);
}

std::uint16_t *SlotPool::pageUse(Block *block) const
{
    return freedSlots(block) + slotsPerBlock_;
}

char *SlotPool::slotAt(Block *block, size_t index) const
{
    return reinterpret_cast<char *>(block) + headerBytes_ + index * slotSize_;
}

void SlotPool::countOnPages(Block *block, size_t index, int change) const
{
    const size_t begin = headerBytes_ + index * slotSize_;
    std::uint16_t *use = pageUse(block);
    for (size_t page = begin / kPageBytes; page <= (begin + slotSize_ - 1) / kPageBytes; ++page)
        use[page] = std::uint16_t(use[page] + change);
}

// Maps twice the block size and keeps the aligned block inside it.
SlotPool::Block *SlotPool::newBlock() const
{
    void *mapped = mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto *begin = static_cast<char *>(mapped);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(begin);
    char *aligned = begin + ((kBlockBytes - at % kBlockBytes) % kBlockBytes);
    if (aligned > begin) munmap(begin, size_t(aligned - begin));
    if (char *end = aligned + kBlockBytes; end < begin + 2 * kBlockBytes)
        munmap(end, size_t(begin + 2 * kBlockBytes - end));
    madvise(aligned, kBlockBytes, MADV_HUGEPAGE); // only a hint: small pages serve as well
    return new (aligned) Block; // the tables start as the system clears them: all zero
}

void SlotPool::unmap(Block *block)
{
    --blocks_;
    munmap(block, kBlockBytes);
}

void SlotPool::linkOpen(Block *block)
{
    block->previous = nullptr;
    block->next = open_;
    if (open_) open_->previous = block;
    open_ = block;
    block->open = true;
}

void SlotPool::unlinkOpen(Block *block)
{
    if (block->previous) block->previous->next = block->next;
    else open_ = block->next;
    if (block->next) block->next->previous = block->previous;
    block->previous = block->next = nullptr;
    block->open = false;
}

void *SlotPool::allocate()
{
    if (checked_) return ::operator new(slotSize_);
    std::unique_lock lock(mutex_);
    return allocateLocked(lock);
}

void SlotPool::allocate(void **slots, size_t count)
{
    size_t i = 0;
    try {
        std::unique_lock lock(mutex_);
        for (; i < count; ++i) slots[i] = checked_ ? ::operator new(slotSize_) : allocateLocked(lock);
    } catch (...) {
        while (i > 0) release(slots[--i]);
        throw;
    }
}

// A new block is mapped and its first page touched without the lock: the system clears the
// memory then, which other threads need not wait for.
void *SlotPool::allocateLocked(std::unique_lock<std::mutex> &lock)
{
    if (!open_ && spare_) {
        linkOpen(spare_);
        spare_ = nullptr;
    }
    while (!open_) {
        lock.unlock();
        Block *block = newBlock();
        lock.lock();
        ++blocks_;
        linkOpen(block);
    }
    Block *block = open_;
    const size_t index = block->freed > 0 ? freedSlots(block)[--block->freed] : block->fresh++;
    countOnPages(block, index, +1);
    if (++block->live == slotsPerBlock_) unlinkOpen(block);
    return slotAt(block, index);
}

void SlotPool::release(void *slot)
{
    if (!slot) return;
    if (checked_) return ::operator delete(slot);
    const std::lock_guard lock(mutex_);
    Block *block = blockOf(slot);
    const size_t index = size_t(static_cast<char *>(slot) - slotAt(block, 0)) / slotSize_;
    freedSlots(block)[block->freed++] = std::uint16_t(index);
    countOnPages(block, index, -1);
    block->pagesFreed = true;
    if (!block->open) linkOpen(block);
    if (--block->live > 0) return;
    unlinkOpen(block);
    if (spare_) return unmap(block);
    // The kept block starts again from its first slot; its pages go back with the next
    // hand-back, and its tables are all zero again but for the freed list, now unused.
    block->freed = block->fresh = 0;
    spare_ = block;
}

// ---- Handing pages back --------------------------------------------------------------------

void SlotPool::handBackFreePages(Block *block) const
{
    if (!block->pagesFreed) return;
    block->pagesFreed = false;
    const std::uint16_t *use = pageUse(block);
    char *base = reinterpret_cast<char *>(block);
    // The runs of pages without a slot in use, each in one call.
    for (size_t page = headerBytes_ / kPageBytes; page < kPages;) {
        if (use[page] != 0) {
            ++page;
            continue;
        }
        const size_t first = page;
        while (page < kPages && use[page] == 0) ++page;
        madvise(base + first * kPageBytes, (page - first) * kPageBytes, MADV_DONTNEED);
    }
}

void SlotPool::handBackFreePages()
{
    if (checked_) return;
    const std::lock_guard lock(mutex_);
    for (Block *block = open_; block; block = block->next) handBackFreePages(block);
    if (spare_) handBackFreePages(spare_);
}

void SlotPool::handBackAllFreePages()
{
    const std::lock_guard lock(pools().mutex);
    for (SlotPool *pool : pools().all) pool->handBackFreePages();
}

// ---- Run -----------------------------------------------------------------------------------

SlotPool::Run::~Run()
{
    while (next_ < count_) pool_.release(slots_[next_++]);
}

void *SlotPool::Run::allocate()
{
    if (next_ == count_) {
        count_ = next_ = 0;
        pool_.allocate(slots_, runLength_);
        count_ = runLength_;
        runLength_ = std::min(runLength_ * 2, kSlots);
    }
    return slots_[next_++];
}
