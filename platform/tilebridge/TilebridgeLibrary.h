// The tile library as the program uses it: loaded from an absolute path (by default the
// program's own folder, never the library search path), once, and kept loaded until the
// process ends, so no cache handle or entry of it can outlive its code.
#pragma once

#include "platform/tilebridge/TilebridgeEntries.h"

#include <QString>

namespace tilebridge {

class TilebridgeLibrary
{
public:
    // tilebridge.so in the folder of the running program.
    static QString defaultPath();

    // The library at `path` (made absolute), loaded on first use; nullptr when it cannot be
    // loaded. A library that failed to load is tried again by the next call.
    static const TilebridgeLibrary *load(const QString &path);

    // The entry's address; nullptr when the library has no such entry.
    template<typename Fn>
    Fn entry(const char *name) const
    {
        return reinterpret_cast<Fn>(symbol(name));
    }

private:
    explicit TilebridgeLibrary(void *handle) : m_handle(handle) {}
    void *symbol(const char *name) const;

    void *m_handle;
};

} // namespace tilebridge
