// The registry's INI file, which the user (or anyone who can write the user's files) may
// have edited: parsing never fails, and whatever was parsed must be written and parsed back
// to the same tree (compared through its written form).
#include "FuzzCheck.h"

#include "platform/registry/RegistryFile.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace registry::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::string written = formatRegistryText(parseRegistryText(text));
    const std::string rewritten = formatRegistryText(parseRegistryText(written));
    fuzz::check(written == rewritten, "a written registry file reads back unchanged");
    return 0;
}
