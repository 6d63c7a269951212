#include "docmodel/BackgroundRelease.h"

#include "docmodel/ParallelRead.h"
#include "docmodel/SlotPool.h"
#include "scriptbase/ScriptObject.h"

#include <malloc.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace {

// Lets go of the elements, then gives the system back the memory they held, which would
// otherwise stay with the process: the free pages of the slot blocks, and the heaps', those
// of the threads that read the elements in included.
void release(const std::vector<ScriptObject *> &elements)
{
    for (ScriptObject *element : elements) element->Release();
    SlotPool::handBackAllFreePages();
    malloc_trim(0);
    parallelread::trimHelperHeaps();
}

// Set once the thread has ended at the program's exit: what is dropped later (by the
// destructor of another static object) is released at once. Never destroyed itself.
std::atomic<bool> ended{false};

// Started once, on first use. Where the system lets no thread start, there is none, and
// every element is released on the thread that drops it.
class ReleaseThread {
public:
    ReleaseThread()
    {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::exception &) { // no thread, or no memory for one
        }
    }
    // At the program's exit: what is still queued is released before the thread ends.
    ~ReleaseThread()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        ended = true;
    }

    bool running() const { return thread_.joinable(); }
    // Takes the elements over; false (the elements left to the caller) when the queue has
    // no memory for them.
    bool add(std::vector<ScriptObject *> &elements)
    {
        try {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(elements));
        } catch (const std::bad_alloc &) {
            return false;
        }
        wake_.notify_all();
        return true;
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
            release(batch);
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
    std::thread thread_; // started once the rest is made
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
    if (!ended && releaseThread().running() && releaseThread().add(elements)) return;
    release(elements);
}

void waitIdle()
{
    if (!ended && releaseThread().running()) releaseThread().waitIdle();
}

} // namespace backgroundrelease
