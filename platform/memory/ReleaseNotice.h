// Owners of large data that others may share (a document, whose parts script values may hold)
// tell here before they replace or release it. A script engine whose collector does not see
// host memory listens and collects then, so that the parts only unreachable script values
// hold go with the owner's copy, before new data comes; what a script still reaches stays.
#pragma once

#include <functional>

namespace memory {

class ReleaseNotice {
public:
    // Calls `listener` on each notice, on the thread that gives it, for as long as the object lives.
    explicit ReleaseNotice(std::function<void()> listener);
    ~ReleaseNotice();
    ReleaseNotice(const ReleaseNotice &) = delete;
    ReleaseNotice &operator=(const ReleaseNotice &) = delete;

    // Tells every listener, one after the other. A listener may give a notice itself (what it
    // frees may own large data) and may make or end listeners.
    static void aboutToRelease();

private:
    std::function<void()> listener_;
};

} // namespace memory
