// A shared library of the program's own (the dialog and tile libraries): loaded from an
// absolute path (by default the program's own folder, never the library search path), once,
// and kept loaded until the process ends, so no entry, widget or handle of it can outlive
// its code.
#pragma once

#include <QString>

class ProgramLibrary
{
public:
    // `fileName` in the folder of the running program.
    static QString inProgramFolder(const char *fileName);

    // The library at `path` (made absolute), loaded on first use; nullptr when it cannot be
    // loaded. A library that failed to load is tried again by the next call.
    static const ProgramLibrary *load(const QString &path);

    // The entry's address; nullptr when the library has no such entry.
    template<typename Fn>
    Fn entry(const char *name) const
    {
        return reinterpret_cast<Fn>(symbol(name));
    }

private:
    explicit ProgramLibrary(void *handle) : m_handle(handle) {}
    void *symbol(const char *name) const;

    void *m_handle;
};
