// The BMP reader, which reads the pictures stored in documents and the files a person loads
// into a picture value: whatever it accepts is of an allowed size, and writes and reads back
// to the same pixels.
#include "FuzzCheck.h"

#include "platform/gdi/Bmp.h"

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::int64_t kMaxRoundTripPixels = 1 << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string error;
    const QImage image = gdi::ReadBmp(std::string_view(reinterpret_cast<const char *>(data), size), &error);
    if (image.isNull()) {
        fuzz::check(!error.empty(), "a refused picture says why");
        return 0;
    }
    fuzz::check(image.format() == QImage::Format_RGB32, "pictures are read as RGB32");
    fuzz::check(gdi::BitmapSizeAllowed(image.width(), image.height()), "pictures are of an allowed size");
    // Run-length data may describe a large picture in a few bytes; the round trip of such a
    // one only costs time.
    if (std::int64_t(image.width()) * image.height() > kMaxRoundTripPixels) return 0;
    const QImage reread = gdi::ReadBmp(gdi::WriteBmp(image));
    fuzz::check(reread == image, "a picture read, written and read again keeps its pixels");
    return 0;
}
