// The temporaries that saves have made beside their targets and not yet put in place or
// removed, kept where a handler of a terminating signal can remove them: a table of fixed
// size that is read and changed without allocating or locking.
#pragma once

#include <QByteArray>

namespace files {

// A temporary in the table for as long as this lives. A table that is full, or a path
// longer than a slot, keeps nothing: a later save of the same target removes what is left.
class PendingTemporary {
public:
    PendingTemporary() = default;
    ~PendingTemporary() { forget(); }
    PendingTemporary(const PendingTemporary &) = delete;
    PendingTemporary &operator=(const PendingTemporary &) = delete;

    void hold(const QByteArray &path);
    // The file was put in place or removed by the save itself.
    void forget();

private:
    int slot_ = -1;
};

// From now on SIGTERM and SIGINT first remove every pending temporary, then end the process
// as they would have. A signal the process was started with ignored stays ignored.
void removeTemporariesOnTermination();

} // namespace files
