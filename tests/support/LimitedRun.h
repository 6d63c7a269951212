// Runs a program the way it runs where threads or memory are scarce: under a limit on the
// processes and threads of its user (RLIMIT_NPROC; a test run as root first becomes a user
// of its own, since the limit does not bind root), with its thread starts refused after the
// first few (a preloaded library, for any user), or within an address space of a given size.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace limitedrun {

struct Limit {
    enum Kind { None, Processes, ThreadStarts, AddressSpace };
    Kind kind = None;
    std::uint64_t amount = 0; // processes, thread starts or bytes
};

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Whether the program runs under AddressSanitizer or ThreadSanitizer, whose shadow memory
// takes far more address space than any limit a test can give.
constexpr bool kSanitizedAddressSpace =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

// The user a root test runs a limited program as: one no other process has.
inline uid_t userOfItsOwn()
{
    return uid_t(2'000'000'000u + unsigned(getpid()));
}

// Runs `program` in `folder`, which the program's user must be able to read and write.
inline Outcome run(const QString &program, const QStringList &args, const QString &folder, Limit limit,
                   const QString &preload = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LeakSanitizer stops the program with a thread of its own at the exit.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0:verify_asan_link_order=0");
    if (limit.kind == Limit::ThreadStarts) {
        env.insert("LD_PRELOAD", preload);
        env.insert("QP_THREADS_ALLOWED", QString::number(limit.amount));
    }
    process.setProcessEnvironment(env);
    const bool root = geteuid() == 0;
    process.setChildProcessModifier([limit, root] {
        if (limit.kind == Limit::Processes) {
            const rlimit most{rlim_t(limit.amount), rlim_t(limit.amount)};
            if (setrlimit(RLIMIT_NPROC, &most) != 0) _exit(125);
            if (root && (setgid(gid_t(userOfItsOwn())) != 0 || setuid(userOfItsOwn()) != 0)) _exit(125);
        } else if (limit.kind == Limit::AddressSpace) {
            const rlimit most{rlim_t(limit.amount), rlim_t(limit.amount)};
            if (setrlimit(RLIMIT_AS, &most) != 0) _exit(125);
        }
    });
    process.start(program, args);
    Outcome outcome;
    outcome.finished = process.waitForFinished(120'000);
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

struct NamedLimit {
    const char *name;
    Limit limit;
};

// Where a program must still open a large document as it does without limits. The address
// space is one that a read on one thread fits in, not one of eight; it is left out where a
// sanitizer's shadow memory takes more than that by itself.
inline std::vector<NamedLimit> scarceLimits(std::uint64_t oneThreadAddressSpace)
{
    std::vector<NamedLimit> limits = {
        {"at most 2 processes and threads for the user", {Limit::Processes, 2}},
        {"no thread may start", {Limit::ThreadStarts, 0}},
        {"one thread may start", {Limit::ThreadStarts, 1}},
        {"three threads may start", {Limit::ThreadStarts, 3}},
    };
    if (!kSanitizedAddressSpace) limits.push_back({"an address space one thread reads within", {Limit::AddressSpace, oneThreadAddressSpace}});
    return limits;
}

} // namespace limitedrun
