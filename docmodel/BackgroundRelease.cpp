#include "docmodel/BackgroundRelease.h"

#include "scriptbase/ScriptObject.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Set once the thread has ended at the program's exit: what is dropped later (by the
// destructor of another static object) is released at once. Never destroyed itself.
std::atomic<bool> ended{false};

class ReleaseThread {
public:
    ReleaseThread() : thread_([this] { run(); }) {}
    // At the program's exit: what is still queued is released before the thread ends.
    ~ReleaseThread()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        ended = true;
    }

    void add(std::vector<ScriptObject *> elements)
    {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(elements));
        }
        wake_.notify_all();
    }
    void waitIdle()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping, and nothing left
            std::vector<ScriptObject *> batch = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            for (ScriptObject *element : batch) element->Release();
            lock.lock();
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::vector<ScriptObject *>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_; // last: it starts once the rest is made
};

ReleaseThread &releaseThread()
{
    static ReleaseThread thread;
    return thread;
}

} // namespace

namespace backgroundrelease {

void releaseLater(std::vector<ScriptObject *> elements)
{
    if (elements.empty()) return;
    if (!ended) return releaseThread().add(std::move(elements));
    for (ScriptObject *element : elements) element->Release();
}

void waitIdle()
{
    if (!ended) releaseThread().waitIdle();
}

} // namespace backgroundrelease
