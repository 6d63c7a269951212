#include "ide/RunCopies.h"

#include <QFile>

void RunCopies::wrote(const QString &copy)
{
    ++(*writes_)[copy];
}

void RunCopies::removeWhenServerGone(const QString &copy, const GUID &server, Wait wait)
{
    const std::uint64_t written = (*writes_)[copy];
    auto remove = [copy, written, writes = writes_] {
        const auto it = writes->find(copy);
        if (it == writes->end() || it->second != written) return; // a newer run wrote it again
        writes->erase(it);
        QFile::remove(copy);
    };
    if (wait == Wait::Bounded) CoWhenServerGone(server, std::move(remove));
    else CoWatchServer(server, std::move(remove));
}
