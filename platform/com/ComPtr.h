// A counted reference to a COM object: AddRef on copy, Release on destruction.
#pragma once

#include "platform/com/Com.h"

#include <utility>

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Adds a reference to `p`.
    explicit ComPtr(T *p) : p_(p) { if (p_) p_->AddRef(); }
    ComPtr(const ComPtr &o) : p_(o.p_) { if (p_) p_->AddRef(); }
    ComPtr(ComPtr &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~ComPtr() { reset(); }

    ComPtr &operator=(ComPtr o) noexcept { std::swap(p_, o.p_); return *this; }

    // Takes over a reference the caller already holds (a new object, an out parameter).
    static ComPtr adopt(T *p) { ComPtr r; r.p_ = p; return r; }

    void reset() { if (T *p = std::exchange(p_, nullptr)) p->Release(); }
    // Gives up the reference without releasing it.
    T *detach() { return std::exchange(p_, nullptr); }

    T *get() const { return p_; }
    T *operator->() const { return p_; }
    T &operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out parameters: releases the old reference first.
    T **put() { reset(); return &p_; }

    friend bool operator==(const ComPtr &a, const ComPtr &b) { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr &a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T *p_ = nullptr;
};
