// One large buffer taken from the system in whole pages and handed back to it the moment
// the buffer goes, never kept by the heap for later: a document's file image lives only
// while the document is read, and what it occupied must not stay with the process.
#pragma once

#include <cstddef>
#include <cstdint>

class PageBuffer {
public:
    // When the system makes the pages: all at once, for a buffer its owner fills whole, or
    // each when first written, for room of which only a part may be used.
    enum class Pages { AtOnce, WhenWritten };

    PageBuffer() = default;
    // `size` bytes, for the caller to fill (their contents are not defined otherwise); an
    // empty buffer (data() null) when the system has no memory for them.
    explicit PageBuffer(size_t size, Pages pages = Pages::AtOnce);
    ~PageBuffer();
    PageBuffer(PageBuffer &&other) noexcept;
    PageBuffer &operator=(PageBuffer &&other) noexcept;
    PageBuffer(const PageBuffer &) = delete;
    PageBuffer &operator=(const PageBuffer &) = delete;

    std::uint8_t *data() const { return data_; }
    size_t size() const { return size_; }

private:
    void release();

    std::uint8_t *data_ = nullptr;
    size_t size_ = 0;
};
