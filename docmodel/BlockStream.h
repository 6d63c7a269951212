// A memory stream kept in fixed blocks: it grows without moving or clearing what it holds,
// which makes writing a whole document into memory cost little more than the bytes
// themselves.
#pragma once

#include "docmodel/ByteStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class BlockStream final : public ByteStream {
public:
    BlockStream() = default;

    std::int64_t size() const override { return size_; }
    std::int64_t position() const override { return position_; }
    bool seek(std::int64_t position) override;
    std::int64_t read(void *data, std::int64_t count) override;
    bool write(const void *data, std::int64_t count) override;
    std::span<const std::uint8_t> contiguousAt(std::int64_t position) const override;

    // Writes every byte to `out`; false when a write fails.
    bool writeTo(ByteStream &out) const;

private:
    static constexpr std::int64_t kBlockSize = std::int64_t(1) << 20;

    // Makes sure the blocks reach `end`; false when memory runs out.
    bool reserve(std::int64_t end);

    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};
