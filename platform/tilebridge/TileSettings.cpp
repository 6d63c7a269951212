#include "platform/tilebridge/TileSettings.h"

#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"

namespace tilebridge {

namespace {

constexpr std::string_view kKey = "Software\\KIV\\Tilebridge";
constexpr std::string_view kUrlValue = "TileUrl";

// The template with the tile's numbers in their places; empty unless that makes an http or
// https address with a host.
QUrl filled(const QString &urlTemplate, const TileKey &key)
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

} // namespace

TileSettings TileSettings::load()
{
    const registry::Registry settings;
    TileSettings result;
    result.urlTemplate = cp1251::toQString(
        settings.readValue(registry::Hive::CurrentUser, kKey, kUrlValue).value_or(std::string()));
    return result;
}

bool TileSettings::save() const
{
    registry::Registry settings;
    return settings.writeValue(registry::Hive::CurrentUser, kKey, kUrlValue,
                               cp1251::fromQString(urlTemplate));
}

bool TileSettings::isTileAddress(const QString &text)
{
    return filled(text, TileKey{}).isValid();
}

QUrl TileSettings::tileUrl(const TileKey &key) const
{
    return filled(urlTemplate, key);
}

} // namespace tilebridge
