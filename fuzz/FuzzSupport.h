// What the document-file fuzz targets share: the input as a memory stream, an element
// written back as a chunk, and the surface elements are drawn on.
#pragma once

#include "FuzzCheck.h"

#include "docmodel/ByteStream.h"
#include "platform/gdi/ImageDc.h"
#include "platform/text/Numeric.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fuzz {

// Captions are text, and text needs the application's font system: one offscreen
// application for the whole run.
inline void ensureGuiApplication()
{
    if (QGuiApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// A map point `offset` away from `coordinate`, kept inside the 32-bit range.
inline std::int32_t near(std::int32_t coordinate, std::int32_t offset)
{
    return num::clampToI32(std::int64_t(coordinate) + offset);
}

// A small white surface: what lies outside it is clipped, as in a map view.
struct Surface {
    QImage image;
    gdi::ImageDc dc;

    Surface() : image(64, 48, QImage::Format_RGB32), dc((image.fill(Qt::white), image)) {}
};

inline std::vector<std::uint8_t> bytesOf(const std::uint8_t *data, std::size_t size)
{
    return std::vector<std::uint8_t>(data, data + size);
}

// The bytes `element` writes as a chunk at position 0 of a new stream.
template <class Element>
std::vector<std::uint8_t> chunkBytes(const Element &element)
{
    MemoryStream out;
    const std::int64_t size = element.WriteChunk(out, 0);
    check(size > 0 && size == out.size(), "a chunk that was read writes back whole");
    return out.bytes();
}

} // namespace fuzz
