#include "platform/memory/PageBuffer.h"

#include <sys/mman.h>

#include <utility>

namespace {

// Buffers of this size or more ask for huge pages, which a large buffer fills with far
// fewer page faults.
constexpr size_t kHugePage = size_t(2) << 20;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it, which costs nothing
#endif

} // namespace

PageBuffer::PageBuffer(size_t size, Pages pages)
{
    if (size == 0) return;
    void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    // Hints, each of which may be refused: huge pages, and every page made at once rather
    // than one fault at a time when whoever asks for the buffer fills all of it.
    if (size >= kHugePage) ::madvise(memory, size, MADV_HUGEPAGE);
    if (pages == Pages::AtOnce) ::madvise(memory, size, MADV_POPULATE_WRITE);
    data_ = static_cast<std::uint8_t *>(memory);
    size_ = size;
}

PageBuffer::~PageBuffer()
{
    release();
}

PageBuffer::PageBuffer(PageBuffer &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

PageBuffer &PageBuffer::operator=(PageBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void PageBuffer::release()
{
    if (data_) ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}
