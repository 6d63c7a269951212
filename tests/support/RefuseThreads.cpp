// Preloaded into a program under test: the first QP_THREADS_ALLOWED thread starts succeed and
// every later one fails with EAGAIN, as they do for a user past RLIMIT_NPROC. That limit
// does not bind root, so a test run as root refuses the starts with this instead.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

long allowedStarts()
{
    const char *allowed = std::getenv("QP_THREADS_ALLOWED");
    return allowed ? std::atol(allowed) : 1L << 30;
}

} // namespace

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static std::atomic<long> left{allowedStarts()};
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (left.fetch_sub(1) <= 0) return EAGAIN;
    return next(thread, attr, start, arg);
}
