#include "platform/kivdialogs/DataBlock.h"

#include <cstring>

namespace kivdialogs {

DataBlock::DataBlock(void *data, std::int32_t size)
    : m_data(static_cast<unsigned char *>(data)), m_size(data && size > 0 ? size : 0)
{
}

bool DataBlock::holds(std::int64_t offset, std::int64_t length) const
{
    return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
}

std::optional<std::string> DataBlock::text(std::int32_t offset) const
{
    if (!holds(offset, kTextFieldSize)) return std::nullopt;
    const char *field = reinterpret_cast<const char *>(m_data + offset);
    return std::string(field, ::strnlen(field, kTextFieldSize - 1));
}

bool DataBlock::setText(std::int32_t offset, std::string_view text)
{
    if (!holds(offset, kTextFieldSize)) return false;
    text = text.substr(0, std::min<std::size_t>(text.find('\0'), kTextFieldSize - 1));
    std::memcpy(m_data + offset, text.data(), text.size());
    m_data[offset + std::int64_t(text.size())] = 0;
    return true;
}

std::optional<std::int32_t> DataBlock::integer(std::int32_t offset) const
{
    if (!holds(offset, 4)) return std::nullopt;
    std::int32_t value;
    std::memcpy(&value, m_data + offset, 4);
    return value;
}

bool DataBlock::setInteger(std::int32_t offset, std::int32_t value)
{
    if (!holds(offset, 4)) return false;
    std::memcpy(m_data + offset, &value, 4);
    return true;
}

std::optional<QImage> DataBlock::image(std::int32_t offset) const
{
    const std::optional<std::int32_t> width = integer(offset);
    const std::optional<std::int32_t> height = offset <= INT32_MAX - 4 ? integer(offset + 4)
                                                                       : std::nullopt;
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    // Both are below 2^31, so the byte count fits in 64 bits.
    const std::int64_t pixels = std::int64_t(*width) * *height;
    if (pixels > (m_size - offset - 8) / 4 || !holds(std::int64_t(offset) + 8, pixels * 4))
        return std::nullopt;
    QImage image(*width, *height, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    const unsigned char *p = m_data + offset + 8;
    for (int y = 0; y < *height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < *width; ++x, p += 4) {
            std::uint32_t c;
            std::memcpy(&c, p, 4); // COLORREF 0x00BBGGRR
            line[x] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
    }
    return image;
}

} // namespace kivdialogs
