// A byte buffer that keeps up to 40 bytes inside itself and only larger contents on the
// heap: the values of most elements fit, so each of them costs no allocation of its own.
// Every change is a splice (replace a range by other bytes).
#pragma once

#include "docmodel/InlineVector.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class InlineBytes {
public:
    static constexpr size_t kInline = 40;

    size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const char *data() const { return bytes_.data(); }
    std::string_view view() const { return {data(), size()}; }
    char operator[](size_t at) const { return bytes_[at]; }

    void clear() { bytes_.clear(); }
    void swap(InlineBytes &other) noexcept { bytes_.swap(other.bytes_); }
    // Room for `capacity` bytes without a further allocation.
    void reserve(size_t capacity)
    {
        if (capacity <= UINT32_MAX) bytes_.reserve(capacity);
    }
    // Replaces the `length` bytes at `at` by `bytes`, which may lie in this buffer. A
    // content beyond 4 GiB, more than any chunk of the file can hold, is refused.
    void splice(size_t at, size_t length, std::string_view bytes)
    {
        if (size() - length + bytes.size() > UINT32_MAX) return;
        const std::less<const char *> before;
        if (!bytes.empty() && !before(bytes.data(), data()) && before(bytes.data(), data() + bytes_.capacity())) {
            const std::string copy(bytes);
            bytes_.replace(at, length, copy.data(), copy.size());
            return;
        }
        bytes_.replace(at, length, bytes.data(), bytes.size());
    }
    void append(std::string_view bytes) { splice(size(), 0, bytes); }
    void push_back(char c) { append({&c, 1}); }

private:
    InlineVector<char, kInline> bytes_;
};
