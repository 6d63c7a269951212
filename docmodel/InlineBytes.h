// A byte buffer that keeps up to 40 bytes inside itself and only larger contents on the
// heap: the values of most elements fit, so each of them costs no allocation of its own.
// Every change is a splice (replace a range by other bytes).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

class InlineBytes {
public:
    static constexpr size_t kInline = 40;

    InlineBytes() = default;
    ~InlineBytes()
    {
        if (onHeap_) delete[] heap_.bytes;
    }
    InlineBytes(const InlineBytes &) = delete;
    InlineBytes &operator=(const InlineBytes &) = delete;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char *data() const { return onHeap_ ? heap_.bytes : inline_; }
    std::string_view view() const { return {data(), size_}; }
    char operator[](size_t at) const { return data()[at]; }

    void clear() { size_ = 0; }
    // Room for `capacity` bytes without a further allocation.
    void reserve(size_t capacity)
    {
        if (capacity > this->capacity() && capacity <= UINT32_MAX) regrow(capacity);
    }
    // Replaces the `length` bytes at `at` by `bytes`, which may lie in this buffer. A
    // content beyond 4 GiB, more than any chunk of the file can hold, is refused.
    void splice(size_t at, size_t length, std::string_view bytes)
    {
        const size_t newSize = size_ - length + bytes.size();
        if (newSize > UINT32_MAX) return;
        const std::less<const char *> before;
        if (!bytes.empty() && !before(bytes.data(), data()) && before(bytes.data(), data() + capacity())) {
            const std::string copy(bytes);
            splice(at, length, copy);
            return;
        }
        if (newSize > capacity()) regrow(std::clamp<size_t>(capacity() * 2, newSize, UINT32_MAX));
        char *p = onHeap_ ? heap_.bytes : inline_;
        std::memmove(p + at + bytes.size(), p + at + length, size_ - at - length);
        if (!bytes.empty()) std::memcpy(p + at, bytes.data(), bytes.size());
        size_ = std::uint32_t(newSize);
    }
    void append(std::string_view bytes) { splice(size_, 0, bytes); }
    void push_back(char c) { append({&c, 1}); }

private:
    size_t capacity() const { return onHeap_ ? heap_.capacity : kInline; }
    void regrow(size_t capacity)
    {
        char *grown = new char[capacity];
        std::memcpy(grown, data(), size_);
        if (onHeap_) delete[] heap_.bytes;
        heap_ = {grown, std::uint32_t(capacity)};
        onHeap_ = true;
    }

    struct Heap {
        char *bytes;
        std::uint32_t capacity;
    };
    union {
        char inline_[kInline];
        Heap heap_;
    };
    std::uint32_t size_ = 0;
    bool onHeap_ = false;
};
