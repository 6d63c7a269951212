#include "docmodel/ParallelRead.h"

#include "docmodel/Chunk.h"
#include "docmodel/LittleEndian.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

namespace parallelread {

namespace {

std::atomic<size_t> leastChildren{4096};
std::atomic<size_t> rowsRead{0};

// Enough threads to take most of the work off one, few enough that a document open does
// not take over the machine.
constexpr int kMostThreads = 8;

// One call of runParts: its parts are taken in turn by whichever thread is free.
struct Job {
    const std::function<void(int)> *work;
    int parts;
    std::atomic<int> next{0};
    // Guarded by the pool's mutex: the parts that ended, the pool threads inside the job.
    int ended = 0;
    int helping = 0;
    std::exception_ptr error;
};

thread_local bool onPoolThread = false;

// Set once the pool has ended at the program's exit: a job started later (by the destructor
// of another static object) runs on its caller alone. Never destroyed itself.
std::atomic<bool> poolEnded{false};
// Whether the pool is made and has not begun to end, for a trim asked for on another thread
// while the program exits: the pool ends only once that trim is done. Never destroyed.
std::mutex &lifeMutex()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}
bool poolAlive = false; // guarded by lifeMutex()

// Under a limit on the address space, each helper's stack and the heap the allocator makes
// for it (64 MiB reserved) count against the limit for as long as the program runs, room
// that a document needs: the helpers take at most an eighth of it.
int helpersTheAddressSpaceAllows(int wanted)
{
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return wanted;
    rlimit stack{};
    const bool stackKnown = getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY;
    const std::uint64_t each = (stackKnown ? std::uint64_t(stack.rlim_cur) : std::uint64_t(8) << 20) + (std::uint64_t(64) << 20);
    return int(std::min<std::uint64_t>(std::uint64_t(wanted), std::uint64_t(space.rlim_cur) / 8 / each));
}

// Makes the allocator merge the free memory of the calling thread's own heap and give the
// free end of it back to the system. What the helpers allocate while they read lies in heaps
// of their own, whose free end malloc_trim keeps; a free of a piece too large for the
// allocator's quick lists merges them and shrinks the heap.
void trimOwnHeap()
{
    void *volatile piece = std::malloc(size_t(64) << 10);
    std::free(piece);
}

// Threads made once, on first use, that wait for parts. The pool has as many as the system
// lets it start, none at all under a limit on threads, and the calling thread does the work
// the missing ones would have done. At the program's exit they end once the parts they run
// have ended.
class Pool {
public:
    Pool()
    {
        const int wanted = helpersTheAddressSpaceAllows(std::clamp(int(std::thread::hardware_concurrency()), 1, kMostThreads) - 1);
        for (int i = 0; i < wanted; ++i) {
            try {
                threads_.emplace_back([this] { serve(); });
            } catch (const std::exception &) { // no thread, or no memory for one
                break;
            }
        }
        helpers_ = int(threads_.size());
        const std::lock_guard life(lifeMutex());
        poolAlive = true;
    }
    ~Pool()
    {
        {
            const std::lock_guard life(lifeMutex());
            poolAlive = false;
        }
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread &thread : threads_) thread.join();
        poolEnded = true;
    }
    int helpers() const { return helpers_; }

    // Has every helper trim its own heap; returns once all have. The pool does not end
    // meanwhile (lifeMutex()).
    void trimHeaps()
    {
        std::unique_lock lock(mutex_);
        if (helpers_ == 0) return;
        const std::uint64_t asked = ++trimsAsked_;
        trimmedBy_ = 0;
        wake_.notify_all();
        trimmed_.wait(lock, [&] { return trimsDone_ >= asked; });
    }

    void run(Job &job)
    {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(&job);
        }
        wake_.notify_all();
        work(job);
        std::unique_lock lock(mutex_);
        std::erase(jobs_, &job);
        done_.wait(lock, [&] { return job.ended == job.parts && job.helping == 0; });
    }

private:
    // Runs parts of `job` until none is left.
    void work(Job &job)
    {
        for (int part; (part = job.next.fetch_add(1)) < job.parts;) {
            std::exception_ptr error;
            try {
                (*job.work)(part);
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard lock(mutex_);
            if (error && !job.error) job.error = error;
            ++job.ended;
            done_.notify_all();
        }
    }
    void serve()
    {
        onPoolThread = true;
        std::uint64_t trimmed = 0; // the last trim asked for that this thread made
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty() || trimmed != trimsAsked_; });
            if (stopping_) return;
            if (trimmed != trimsAsked_) {
                trimmed = trimsAsked_;
                lock.unlock();
                trimOwnHeap();
                lock.lock();
                // A trim asked for meanwhile is made on the next turn, and counts from none.
                if (trimmed == trimsAsked_ && ++trimmedBy_ == helpers_) {
                    trimsDone_ = trimmed;
                    trimmed_.notify_all();
                }
                continue;
            }
            Job *job = jobs_.front();
            // A job whose parts are all taken leaves the queue; its caller waits for them.
            if (job->next.load() >= job->parts) {
                jobs_.pop_front();
                continue;
            }
            ++job->helping;
            lock.unlock();
            work(*job);
            lock.lock();
            if (--job->helping == 0) done_.notify_all();
        }
    }

    int helpers_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job *> jobs_;
    bool stopping_ = false;
    std::condition_variable trimmed_;
    std::uint64_t trimsAsked_ = 0;
    std::uint64_t trimsDone_ = 0; // every helper trimmed since this one was asked for
    int trimmedBy_ = 0;           // the helpers that trimmed since the last was asked for
    std::vector<std::thread> threads_; // last: they start once the rest is made
};

Pool &pool()
{
    static Pool instance;
    return instance;
}

} // namespace

size_t minChildren()
{
    return leastChildren.load(std::memory_order_relaxed);
}

void setMinChildren(size_t count)
{
    leastChildren.store(std::max<size_t>(count, 1), std::memory_order_relaxed);
}

size_t rowsReadInParts()
{
    return rowsRead.load(std::memory_order_relaxed);
}

int threads()
{
    return poolEnded ? 1 : pool().helpers() + 1;
}

void trimHelperHeaps()
{
    const std::lock_guard life(lifeMutex());
    if (!poolAlive) return;
    // After it frees a large block the allocator raises the size below which it keeps a
    // heap's free end, up to 64 MiB, more than a helper's heap holds; fixed, it stays small.
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
    pool().trimHeaps();
}

void runParts(int parts, const std::function<void(int part)> &work)
{
    if (parts <= 0) return;
    if (parts == 1 || onPoolThread || threads() == 1) {
        for (int part = 0; part < parts; ++part) work(part);
        return;
    }
    Job job{&work, parts, {}, 0, 0, nullptr};
    pool().run(job);
    if (job.error) std::rethrow_exception(job.error);
}

// ---- ChildRow ------------------------------------------------------------------------------

namespace {

// The frame's tag and body length at `position`, taken as a chunk reader takes them.
bool frameAt(ByteStream &stream, std::int64_t position, std::uint32_t &tag, std::int64_t &length)
{
    unsigned char bytes[docfile::FrameSize];
    if (const std::span<const std::uint8_t> piece = stream.contiguousAt(position);
        piece.size() >= size_t(docfile::FrameSize))
        std::memcpy(bytes, piece.data(), docfile::FrameSize);
    else if (!stream.seek(position) || stream.read(bytes, docfile::FrameSize) != docfile::FrameSize)
        return false;
    tag = le::getU32(bytes);
    length = std::int32_t(le::getU32(bytes + 4));
    return true;
}

// Whether other threads can read the stream through views of their own: not when it has
// none to give, nor when memory for one runs out.
bool readableApart(const ByteStream &stream)
{
    try {
        return stream.concurrentReader() != nullptr;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace

ChildRow::ChildRow(ByteStream &stream, ByteReader &reader, size_t least)
    : stream_(stream), reader_(reader), begin_(reader.position()), end_(reader.position()), least_(std::max<size_t>(least, 1))
{
    const std::int64_t end = begin_ + reader.bytesLeft();
    const std::int64_t length = end - begin_;
    if (threads() < 2 || length < 2 * std::int64_t(least_) * docfile::FrameSize || !readableApart(stream)) return;
    frames_ = PageBuffer{size_t(length / docfile::FrameSize) * sizeof(Frame), PageBuffer::Pages::WhenWritten};
    auto *frames = reinterpret_cast<Frame *>(frames_.data());
    if (!frames) return;
    // The frames that lie wholly inside the list, as a chunk reader finds them.
    std::int64_t at = begin_;
    for (std::uint32_t tag; end - at >= docfile::FrameSize; ++count_) {
        std::int64_t body = 0;
        if (!frameAt(stream, at, tag, body) || body < 0 || body > end - at - docfile::FrameSize) break;
        frames[count_] = {std::uint32_t(at - begin_), tag};
        at += docfile::FrameSize + body;
    }
    end_ = at;
    if (count_ < 2 * least_) {
        count_ = 0;
        end_ = begin_;
    }
}

void ChildRow::Part::failed(const Child &child)
{
    ++failed_.skipped[chunktag::kindOf(child.tag)];
}

size_t ChildRow::parts() const
{
    return empty() ? 0 : std::clamp<size_t>(size() / least_, 1, size_t(threads()));
}

void ChildRow::readInParts(const std::function<void(Part &part)> &read) const
{
    if (empty()) return;
    // A part reads through a view of its own; when no more views can be had (each holds a
    // window of memory), the row is read in as many parts as there are views, and with
    // fewer than two, in one part on the calling thread through the list's own stream.
    std::vector<std::unique_ptr<ByteStream>> views;
    for (size_t p = 0; p < parts(); ++p) {
        std::unique_ptr<ByteStream> view = stream_.concurrentReader();
        if (!view) break;
        views.push_back(std::move(view));
    }
    const size_t count = size();
    const size_t parts = std::max<size_t>(views.size(), 1);
    std::vector<Part> made;
    made.reserve(parts);
    for (size_t p = 0; p < parts; ++p) {
        ByteStream &reader = views.size() > 1 ? *views[p] : stream_;
        made.push_back(Part(reader, p, count * p / parts, count * (p + 1) / parts));
    }
    const LoadDamage before = stream_.damage(); // a part on the list's stream adds to it
    try {
        runParts(int(parts), [&](int part) { read(made[size_t(part)]); });
    } catch (...) {
        stream_.clearDamage();
        stream_.addDamage(before);
        throw;
    }
    rowsRead.fetch_add(1, std::memory_order_relaxed);
    for (const Part &part : made) {
        if (&part.stream() != &stream_) stream_.addDamage(part.stream().damage());
        stream_.addDamage(part.failed_);
    }
}

void ChildRow::skipToEnd() const
{
    reader_.skip(end_ - reader_.position());
}

} // namespace parallelread
