#include "platform/vcl/BitmapResources.h"

#include "platform/gdi/Bmp.h"
#include "platform/text/Cp1251.h"

#include <QFile>

#include <charconv>

namespace vcl {

namespace {
// A glyph strip is small; a larger file is not one.
constexpr qint64 kMaxStripBytes = 4 << 20;
} // namespace

QImage LoadBitmapResource(const QString &file, int number)
{
    QFile in(file);
    if (number < 1 || !in.open(QIODevice::ReadOnly) || in.size() > kMaxStripBytes) return {};
    const QByteArray bytes = in.readAll();
    const QImage strip = gdi::ReadBmp(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    const int side = strip.height();
    if (strip.isNull() || side <= 0 || strip.width() / side < number) return {};
    return strip.copy((number - 1) * side, 0, side, side);
}

QImage LoadToolboxBitmap(std::string_view value)
{
    const std::size_t comma = value.rfind(',');
    if (comma == std::string_view::npos || comma == 0) return {};
    std::string_view digits = value.substr(comma + 1);
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return {};
    return LoadBitmapResource(cp1251::toQString(value.substr(0, comma)), number);
}

} // namespace vcl
