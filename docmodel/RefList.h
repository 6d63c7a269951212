// An ordered list of script objects that holds one counted reference per element, with
// the moves the script data needs: an element can be taken out without being released
// (its reference passes to the caller) and put back in at any place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

template <class T>
class RefList {
public:
    RefList() = default;
    RefList(const RefList &) = delete;
    RefList &operator=(const RefList &) = delete;
    ~RefList() { clear(); }

    int size() const { return int(items_.size()); }
    bool contains(std::int64_t index) const { return index >= 0 && index < std::int64_t(items_.size()); }
    // Null outside 0..size()-1.
    T *at(std::int64_t index) const { return contains(index) ? items_[size_t(index)] : nullptr; }
    int indexOf(const T *item) const
    {
        const auto it = std::find(items_.begin(), items_.end(), item);
        return it == items_.end() ? -1 : int(it - items_.begin());
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Takes over the caller's reference; returns the new index.
    int append(T *item)
    {
        items_.push_back(item);
        return size() - 1;
    }
    // Takes over the caller's reference; `index` must lie in 0..size().
    void insert(std::int64_t index, T *item) { items_.insert(items_.begin() + index, item); }
    // Removes the element and hands its reference to the caller; null when out of range.
    T *take(std::int64_t index)
    {
        T *item = at(index);
        if (item) items_.erase(items_.begin() + index);
        return item;
    }
    // Removes and releases; out of range does nothing.
    void remove(std::int64_t index)
    {
        if (T *item = take(index)) item->Release();
    }
    // Empties the list and hands every reference to the caller, in list order.
    std::vector<T *> takeAll()
    {
        std::vector<T *> all;
        all.swap(items_);
        return all;
    }
    // Exchanges the elements of the two lists, without allocating.
    void swap(RefList &other) noexcept { items_.swap(other.items_); }
    void clear()
    {
        std::vector<T *> old;
        old.swap(items_);
        for (T *item : old) item->Release();
    }

private:
    std::vector<T *> items_;
};
