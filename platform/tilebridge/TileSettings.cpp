#include "platform/tilebridge/TileSettings.h"

#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"

namespace tilebridge {

TileSettings TileSettings::load()
{
    const registry::Registry settings;
    using registry::Hive;
    TileSettings result;
    result.urlTemplate = cp1251::toQString(
        settings.readValue(Hive::CurrentUser, "Software\\KIV\\Tilebridge", "TileUrl")
            .value_or(std::string()));
    return result;
}

QUrl TileSettings::tileUrl(const TileKey &key) const
{
    static const QString places[] = {QStringLiteral("{z}"), QStringLiteral("{x}"),
                                     QStringLiteral("{y}")};
    for (const QString &place : places)
        if (!urlTemplate.contains(place)) return QUrl();
    QString text = urlTemplate;
    // Only the tile's own numbers go into the address.
    text.replace(places[0], QString::number(key.z))
        .replace(places[1], QString::number(key.x))
        .replace(places[2], QString::number(key.y));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

} // namespace tilebridge
