// The local copies of map documents named by "http:" addresses. They live in one folder
// of the user's cache, never beside the program, under names made from the address: the
// last element of its path in lower case, after a digest of the whole address so that two
// addresses never share a copy and no name is empty, a dot name or holds a separator. The
// element is cut so that the name fits the 255 bytes a file system allows.
#pragma once

#include <QString>

namespace mapview {

// Whether a file name is an address to fetch: it begins with "http:" in any case.
bool IsHttpName(const QString &name);
// The address to fetch for such a name: as given, with every "\" made a "/".
QString HttpAddress(const QString &name);
// $XDG_CACHE_HOME/KivStrada/Data, created when missing; empty when it cannot be made.
QString CacheFolder();
// The copy's file name inside `folder`.
QString CacheFileName(const QString &folder, const QString &name);

} // namespace mapview
