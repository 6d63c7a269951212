// Memory for elements of one size that a document holds by the million: slots cut from
// blocks of 2 MiB that the system is asked to back with huge pages, so that reading a large
// layer touches few pages and dropping it hands whole blocks back. A block goes back to the
// system when its last slot is freed; one emptied block is kept for the next allocation, so
// making and dropping one element at a block's edge does not map and unmap a block each time.
// The pages of a block that hold no slot in use go back on request (handBackFreePages), so
// that a few elements still held after a large document went do not keep whole blocks: the
// freed slots are listed in the block's header, never in the slots themselves.
// Under a memory checker (AddressSanitizer, valgrind) every slot is a plain heap allocation
// instead, so that the checker still sees a freed element read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

class SlotPool {
public:
    // Whether slots are plain heap allocations: Detect looks for a memory checker; Blocks
    // always cuts them from blocks (for the pool's own tests).
    enum class Mode { Detect, Blocks };
    // Slots of `slotSize` bytes at a multiple of `alignment` (a power of two).
    SlotPool(size_t slotSize, size_t alignment, Mode mode = Mode::Detect);
    // Hands back the kept empty block; a block with slots in use stays mapped for them.
    ~SlotPool();
    SlotPool(const SlotPool &) = delete;
    SlotPool &operator=(const SlotPool &) = delete;

    // Throws std::bad_alloc when the system gives no memory.
    void *allocate();
    // A slot this pool allocated.
    void release(void *slot);

    // Slots taken a run at a time under one lock, for a thread that makes many elements at
    // once; the slots it did not hand out go back to the pool with it. Runs start short and
    // grow, so that making a few elements keeps few slots back.
    class Run {
    public:
        explicit Run(SlotPool &pool) : pool_(pool) {}
        ~Run();
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;
        // Throws std::bad_alloc when the system gives no memory.
        void *allocate();

    private:
        static constexpr size_t kSlots = 256;
        SlotPool &pool_;
        void *slots_[kSlots];
        size_t next_ = 0;
        size_t count_ = 0;
        size_t runLength_ = 4; // of the next run
    };

    static constexpr size_t kBlockBytes = size_t(2) << 20;
    static constexpr size_t kPageBytes = 4096;
    // The blocks the pool holds now, the kept empty one included.
    size_t blocks() const;
    // How many slots a block holds.
    size_t slotsPerBlock() const { return slotsPerBlock_; }

    // Gives the system back the pages of this pool's blocks that hold no slot in use; they
    // come back, cleared, when slots on them are handed out again.
    void handBackFreePages();
    // The same for every pool of the process: after a large document was let go.
    static void handBackAllFreePages();

private:
    struct Block;
    // Fills `slots` with `count` slots under one lock.
    void allocate(void **slots, size_t count);
    void *allocateLocked(std::unique_lock<std::mutex> &lock);
    // Maps a block; the caller counts it.
    Block *newBlock() const;
    void unmap(Block *block);
    void linkOpen(Block *block);
    void unlinkOpen(Block *block);
    static Block *blockOf(void *slot);
    // The block's own tables, which follow its header.
    std::uint16_t *freedSlots(Block *block) const;
    std::uint16_t *pageUse(Block *block) const;
    char *slotAt(Block *block, size_t index) const;
    // Counts a slot in use (+1) or freed (-1) on each page it lies on.
    void countOnPages(Block *block, size_t index, int change) const;
    void handBackFreePages(Block *block) const;

    const size_t slotSize_;
    const size_t headerBytes_; // the block's header and tables, before its first slot
    const std::uint32_t slotsPerBlock_;
    const bool checked_; // a memory checker watches: plain allocations
    mutable std::mutex mutex_;
    Block *open_ = nullptr;  // the blocks with a free slot
    Block *spare_ = nullptr; // an empty block kept back
    size_t blocks_ = 0;
};
