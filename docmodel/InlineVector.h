// An array of plain values that keeps up to N of them inside itself and only more on the
// heap: a layer holds polylines by the million, most of them short, and each of those then
// costs no allocation of its own for its vertices. Grows by doubling, as std::vector does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

template <class T, size_t N>
class InlineVector {
    static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");
    static_assert(N >= 1 && N <= UINT32_MAX / 2);

public:
    InlineVector() = default;
    ~InlineVector()
    {
        if (onHeap()) delete[] heap_;
    }
    InlineVector(const InlineVector &) = delete;
    InlineVector &operator=(const InlineVector &) = delete;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T *data() { return onHeap() ? heap_ : reinterpret_cast<T *>(inline_); }
    const T *data() const { return onHeap() ? heap_ : reinterpret_cast<const T *>(inline_); }
    T *begin() { return data(); }
    T *end() { return data() + size_; }
    const T *begin() const { return data(); }
    const T *end() const { return data() + size_; }
    T &operator[](size_t at) { return data()[at]; }
    const T &operator[](size_t at) const { return data()[at]; }
    const T &front() const { return data()[0]; }
    const T &back() const { return data()[size_ - 1]; }

    // Keeps the room already taken.
    void clear() { size_ = 0; }
    // New values are value-initialised.
    void resize(size_t size)
    {
        reserve(size);
        std::fill(data() + size_, data() + std::max<size_t>(size, size_), T{});
        size_ = std::uint32_t(size);
    }
    void push_back(const T &value) { insert(end(), value); }
    void insert(const T *at, const T &value)
    {
        const T copy = value; // it may lie in the values that move
        replace(size_t(at - data()), 0, &copy, 1);
    }
    void erase(const T *at) { replace(size_t(at - data()), 1, nullptr, 0); }
    // Replaces the `length` values at `at` by the `count` ones at `values`, which must not
    // lie in this array.
    void replace(size_t at, size_t length, const T *values, size_t count)
    {
        const size_t newSize = size_ - length + count;
        if (newSize > capacity()) reserve(std::clamp<size_t>(capacity() * 2, newSize, UINT32_MAX));
        T *items = data();
        std::memmove(items + at + count, items + at + length, (size_ - at - length) * sizeof(T));
        if (count) std::memcpy(items + at, values, count * sizeof(T));
        size_ = std::uint32_t(newSize);
    }

    size_t capacity() const { return onHeap() ? capacity_ : N; }
    // Exchanges the values, the heap block or the inline bytes, without allocating.
    void swap(InlineVector &other) noexcept
    {
        // Both members of the union begin at its start.
        constexpr size_t kBytes = std::max(sizeof(heap_), sizeof(inline_));
        std::byte held[kBytes];
        std::memcpy(held, inline_, kBytes);
        std::memcpy(inline_, other.inline_, kBytes);
        std::memcpy(other.inline_, held, kBytes);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    // Room for `capacity` values without a further allocation; beyond 2^32 - 1 is refused
    // with std::bad_alloc.
    void reserve(size_t capacity)
    {
        if (capacity <= this->capacity()) return;
        if (capacity > UINT32_MAX) throw std::bad_alloc();
        T *grown = new T[capacity];
        std::memcpy(grown, data(), size_ * sizeof(T));
        if (onHeap()) delete[] heap_;
        heap_ = grown;
        capacity_ = std::uint32_t(capacity);
    }

private:
    bool onHeap() const { return capacity_ > N; }

    // The first N values lie in the bytes, where objects of a trivially copyable type begin
    // their lifetime as they are written.
    union {
        T *heap_;
        alignas(T) std::byte inline_[N * sizeof(T)];
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = N; // above N only when the values lie on the heap
};
