// The elements that the map editor has selected, kept apart from the list that holds them so
// that clearing, moving or asking about the selection costs what is selected, not what the
// list holds. An element puts itself in and takes itself out as its selected flag changes
// (and when it leaves its list), so the set holds exactly the selected elements it serves.
#pragma once

#include <algorithm>
#include <unordered_set>
#include <vector>

template <class T>
class SelectedSet {
public:
    void mark(T *element, bool selected)
    {
        if (selected) items_.insert(element);
        else items_.erase(element);
    }
    bool empty() const { return items_.empty(); }

    // The selected elements that lie in a list, in list order: `at(slot)` gives the list's
    // element at an element's slot, its place in its list.
    template <class At>
    std::vector<T *> inList(At at) const
    {
        std::vector<T *> found;
        for (T *element : items_)
            if (at(element->slot()) == element) found.push_back(element);
        std::sort(found.begin(), found.end(), [](const T *a, const T *b) { return a->slot() < b->slot(); });
        return found;
    }

    // Deselects every element of the set.
    void clear()
    {
        const std::vector<T *> selected(items_.begin(), items_.end());
        for (T *element : selected) element->setSelected(false);
    }

private:
    std::unordered_set<T *> items_;
};
