#include "platform/sharedlib/ProgramLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>

#include <dlfcn.h>

QString ProgramLibrary::inProgramFolder(const char *fileName)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(fileName);
}

const ProgramLibrary *ProgramLibrary::load(const QString &path)
{
    // Loaded libraries are never closed: their handles live as long as the process.
    static std::map<QString, std::unique_ptr<ProgramLibrary>> loaded;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (const auto it = loaded.find(absolute); it != loaded.end()) return it->second.get();
    // An absolute name makes the loader open exactly this file.
    void *handle = ::dlopen(QFile::encodeName(absolute).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    auto &slot = loaded[absolute];
    slot.reset(new ProgramLibrary(handle));
    return slot.get();
}

void *ProgramLibrary::symbol(const char *name) const
{
    return ::dlsym(m_handle, name);
}

