#include "platform/files/PendingTemporaries.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace files {
namespace {

enum SlotState : int { Free, Filling, Held, Removing };

struct Slot {
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};

// Enough for every save one process runs at a time.
constexpr int kSlots = 32;
Slot table[kSlots];

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the table");

// Runs inside the signal handler: only async-signal-safe calls. A slot that its save lets go
// of meanwhile is taken from it first, so the path is never read while it changes.
void removePending(int signal)
{
    const int saved = errno;
    for (Slot &slot : table) {
        int held = Held;
        if (slot.state.compare_exchange_strong(held, Removing)) ::unlink(slot.path);
    }
    errno = saved;
    // SA_RESETHAND has put back the default action; the signal is delivered again, with it,
    // as this handler returns.
    ::raise(signal);
}

} // namespace

void PendingTemporary::hold(const QByteArray &path)
{
    forget();
    if (path.size() >= PATH_MAX) return;
    for (int i = 0; i < kSlots; ++i) {
        int free = Free;
        if (!table[i].state.compare_exchange_strong(free, Filling)) continue;
        std::memcpy(table[i].path, path.constData(), size_t(path.size()) + 1);
        table[i].state.store(Held);
        slot_ = i;
        return;
    }
}

void PendingTemporary::forget()
{
    if (slot_ < 0) return;
    // A slot the handler took stays taken: the process is ending.
    int held = Held;
    table[slot_].state.compare_exchange_strong(held, Free);
    slot_ = -1;
}

void removeTemporariesOnTermination()
{
    for (const int signal : {SIGTERM, SIGINT}) {
        struct sigaction now = {};
        if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
        struct sigaction remove = {};
        remove.sa_handler = removePending;
        remove.sa_flags = SA_RESETHAND;
        sigemptyset(&remove.sa_mask);
        ::sigaction(signal, &remove, nullptr);
    }
}

} // namespace files
