// The copies of documents that runs execute (NAME.vm~) which this window wrote, and their
// removal once the run-time that ran one has let go of it, unless a later run wrote the
// same copy again. The record outlives the window, since a removal may come after it.
#pragma once

#include "platform/com/ClassTable.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

class RunCopies {
public:
    using Wait = com::LocalServerTransport::Wait;

    // `copy` was written for a run.
    void wrote(const QString &copy);
    // Removes `copy` when the run-time of class `server` is gone: within the transport's
    // patience (Bounded), or only once that run-time ends, however long it runs (UntilGone).
    void removeWhenServerGone(const QString &copy, const GUID &server, Wait wait);

private:
    // How often each copy was written.
    std::shared_ptr<std::map<QString, std::uint64_t>> writes_ = std::make_shared<std::map<QString, std::uint64_t>>();
};
