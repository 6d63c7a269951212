// A revision number, raised by every change of what it counts. All revisions draw from
// one count of the process, so no two states of anything counted share a number: one
// taken from a document that was since replaced never matches the new one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class Revision {
public:
    // The number of the state now: a new one once anything was raised since the last look.
    std::uint64_t value() const
    {
        if (raised_.exchange(false, std::memory_order_relaxed)) value_ = next();
        return value_;
    }
    // A mark only, so that a change costs a store, also where a load or a script makes
    // millions of them; the number is drawn when someone looks. A mark already set is not
    // stored again, so that threads reading parts of one document at once share it unwritten.
    void raise()
    {
        if (!raised_.load(std::memory_order_relaxed)) raised_.store(true, std::memory_order_relaxed);
    }
    // The state numbered `value` (taken from value()) again, for work that raised this
    // revision and was dropped before anyone looked, leaving what it counts as it was.
    void restore(std::uint64_t value)
    {
        raised_.store(false, std::memory_order_relaxed);
        value_ = value;
    }

private:
    static std::uint64_t next();

    mutable std::atomic<bool> raised_{false};
    mutable std::uint64_t value_ = next();
};

// A revision that the parts of one whole share (the script data's menus, functions and
// forms): each part keeps it alive, so a part that outlives the whole raises nothing anyone reads.
using SharedRevision = std::shared_ptr<Revision>;
