// The local copy's file name made from an "http:" document name, which a document, a script
// or a person may give: inside the cache folder, never empty, "." or "..", without a
// separator or a zero, short enough for the file system, and the same address always
// gives the same name.
#include "FuzzCheck.h"

#include "mapctl/HttpCache.h"
#include "platform/text/Cp1251.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const QString name = "http:" + cp1251::toQString(bytes);
    const QString folder = "/cache/KivStrada/Data";
    const QString path = mapview::CacheFileName(folder, name);
    fuzz::check(path.startsWith(folder + '/'), "the copy lies in the cache folder");
    const QString file = path.mid(folder.size() + 1);
    fuzz::check(!file.isEmpty() && file != "." && file != "..", "the copy has a real file name");
    fuzz::check(!file.contains('/') && !file.contains('\\') && !file.contains(QChar(0)),
                "the copy's name holds no separator and no zero");
    fuzz::check(file.toUtf8().size() <= 255, "the copy's name fits the file system's limit");
    fuzz::check(mapview::CacheFileName(folder, name) == path, "one address gives one name");
    return 0;
}
