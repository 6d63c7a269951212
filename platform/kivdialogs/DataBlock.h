// The caller's data block of a described dialog: texts of 256 bytes and 32-bit integers at
// fixed offsets, and pictures (width, height, then width x height COLORREF pixels). Every
// access is checked against the block's size: a field that does not lie wholly inside the
// block reads as absent and is never written.
#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kivdialogs {

class DataBlock
{
public:
    static constexpr std::int32_t kTextFieldSize = 256;

    DataBlock() = default;
    // A null block or a size below 0 is an empty block.
    DataBlock(void *data, std::int32_t size);

    // At most 255 bytes, up to the first 0 inside the field.
    std::optional<std::string> text(std::int32_t offset) const;
    // Writes at most 255 bytes and a terminating 0.
    bool setText(std::int32_t offset, std::string_view text);

    std::optional<std::int32_t> integer(std::int32_t offset) const;
    bool setInteger(std::int32_t offset, std::int32_t value);

    // The picture at the offset; absent when its sizes are negative, zero or overrun the block.
    std::optional<QImage> image(std::int32_t offset) const;

private:
    bool holds(std::int64_t offset, std::int64_t length) const;

    unsigned char *m_data = nullptr;
    std::int64_t m_size = 0;
};

} // namespace kivdialogs
