#include "platform/memory/ReleaseNotice.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace memory {
namespace {

// The listeners in order; an ended one leaves a null until no notice walks the list.
struct Listeners {
    std::recursive_mutex mutex;
    std::vector<ReleaseNotice *> list;
    int walking = 0;
};

Listeners &listeners()
{
    static Listeners all;
    return all;
}

} // namespace

ReleaseNotice::ReleaseNotice(std::function<void()> listener) : listener_(std::move(listener))
{
    Listeners &all = listeners();
    std::lock_guard lock(all.mutex);
    all.list.push_back(this);
}

ReleaseNotice::~ReleaseNotice()
{
    Listeners &all = listeners();
    std::lock_guard lock(all.mutex);
    const auto at = std::find(all.list.begin(), all.list.end(), this);
    if (at == all.list.end()) return;
    if (all.walking > 0) *at = nullptr;
    else all.list.erase(at);
}

void ReleaseNotice::aboutToRelease()
{
    Listeners &all = listeners();
    std::lock_guard lock(all.mutex);
    ++all.walking;
    // By index: a listener may add listeners.
    for (size_t i = 0; i < all.list.size(); ++i)
        if (ReleaseNotice *notice = all.list[i]) notice->listener_();
    if (--all.walking == 0) std::erase(all.list, nullptr);
}

} // namespace memory
