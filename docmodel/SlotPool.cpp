#include "docmodel/SlotPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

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

constexpr size_t kHeaderBytes = 64; // the block's header, before its first slot

// A slot also holds the link of the freed list while it is free.
size_t slotBytes(size_t size, size_t alignment)
{
    const size_t align = std::max(alignment, alignof(void *));
    return (std::max(size, sizeof(void *)) + align - 1) & ~(align - 1);
}

} // namespace

// Lies at the start of its block, which is aligned to its size, so a slot finds its block
// by its address. Slots at `fresh` and above were never handed out; freed ones form a list
// through their first bytes.
struct SlotPool::Block {
    Block *previous = nullptr;
    Block *next = nullptr;
    void *freed = nullptr;
    std::uint32_t live = 0;
    std::uint32_t fresh = 0;
    bool open = false;
};

SlotPool::SlotPool(size_t slotSize, size_t alignment, Mode mode)
    : slotSize_(slotBytes(slotSize, alignment)),
      slotsPerBlock_(std::uint32_t((kBlockBytes - kHeaderBytes) / slotSize_)),
      checked_(mode == Mode::Detect && underMemoryChecker())
{
    static_assert(sizeof(Block) <= kHeaderBytes);
}

SlotPool::~SlotPool()
{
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

// Maps twice the block size and keeps the aligned block inside it.
SlotPool::Block *SlotPool::newBlock()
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
    return new (aligned) Block;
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
    void *slot = block->freed;
    if (slot) block->freed = *static_cast<void **>(slot);
    else slot = reinterpret_cast<char *>(block) + kHeaderBytes + size_t(block->fresh++) * slotSize_;
    if (++block->live == slotsPerBlock_) unlinkOpen(block);
    return slot;
}

void SlotPool::release(void *slot)
{
    if (!slot) return;
    if (checked_) return ::operator delete(slot);
    const std::lock_guard lock(mutex_);
    Block *block = blockOf(slot);
    *static_cast<void **>(slot) = block->freed;
    block->freed = slot;
    if (!block->open) linkOpen(block);
    if (--block->live > 0) return;
    unlinkOpen(block);
    if (spare_) return unmap(block);
    *block = Block{};
    spare_ = block;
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
