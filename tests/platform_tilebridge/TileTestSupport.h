// Shared pieces of the tile tests: a private registry with the library's settings, and the
// place of a world pixel.
#pragma once

#include "platform/registry/Registry.h"
#include "platform/tilebridge/TileMath.h"

#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

namespace tiletest {

// Points the registry at a file of its own for the life of the object.
class PrivateRegistry
{
public:
    PrivateRegistry()
    {
        qputenv("KIVQUILLPAD_REGISTRY", QFile::encodeName(m_dir.filePath("registry.ini")));
    }
    ~PrivateRegistry() { qunsetenv("KIVQUILLPAD_REGISTRY"); }

    QString filePath() const { return m_dir.filePath("registry.ini"); }

    void setTileUrl(const QString &url)
    {
        registry::Registry().writeValue(registry::Hive::CurrentUser, "Software\\KIV\\Tilebridge",
                                        "TileUrl", url.toStdString());
    }

private:
    QTemporaryDir m_dir;
};

struct Place {
    double latitude;
    double longitude;
};

// The place whose world pixel at `zoom` is (x, y).
inline Place placeOf(double x, double y, int zoom)
{
    const double side = 256.0 * double(tilebridge::tilesPerSide(zoom));
    const double n = std::numbers::pi * (1.0 - 2.0 * y / side);
    return {std::atan(std::sinh(n)) * 180.0 / std::numbers::pi, x / side * 360.0 - 180.0};
}

} // namespace tiletest
