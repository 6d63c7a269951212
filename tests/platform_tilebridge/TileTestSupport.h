// Shared pieces of the tile tests: a private registry with the library's settings, the
// place of a world pixel, and what a cache folder or ".tlz" file holds.
#pragma once

#include "platform/registry/Registry.h"
#include "platform/tilebridge/TileMath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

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

// The files below `folder`, relative to it, sorted.
inline QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The number of tiles in a ".tlz" file; -1 when it cannot be read.
inline int tileCount(const QString &tlz)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(tlz).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM tiles", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

} // namespace tiletest
