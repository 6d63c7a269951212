// The tile library's proxy setting, "host:port:user:password", read from the settings a
// person or a shared configuration wrote: a proxy is used only with a host and a port in
// 1..65535, and the password is everything after the third colon.
#include "FuzzCheck.h"

#include "platform/tilebridge/TileFetcher.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const tilebridge::ProxyTarget proxy = tilebridge::ProxyTarget::parse(text);
    if (proxy.host.isEmpty()) return 0;
    fuzz::check(proxy.port >= 1, "a proxy has a port");
    const QList<QByteArray> fields = text.split(':');
    if (fields.size() >= 4)
        fuzz::check(proxy.password == QString::fromUtf8(fields.mid(3).join(':')),
                    "the password is everything after the third colon");
    return 0;
}
