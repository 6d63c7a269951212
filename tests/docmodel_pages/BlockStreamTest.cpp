// The block memory stream behaves as a file does: reads and writes across block edges,
// writes past the end leave zeros, and its bytes copy out whole.
#include "docmodel/BlockStream.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

constexpr std::int64_t kBlock = std::int64_t(1) << 20;

std::vector<std::uint8_t> pattern(size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), seed);
    return v;
}

std::vector<std::uint8_t> contents(BlockStream &s)
{
    MemoryStream out;
    EXPECT_TRUE(s.writeTo(out));
    return out.bytes();
}

TEST(BlockStream, MatchesAMemoryStream)
{
    BlockStream blocks;
    MemoryStream plain;
    // Writes that cross block edges, overwrite, and leave a gap past the end.
    const struct {
        std::int64_t at;
        size_t length;
    } writes[] = {{0, 10}, {kBlock - 3, 7}, {5, 2}, {3 * kBlock + 17, 5}, {kBlock - 1, 2 * size_t(kBlock) + 4}};
    std::uint8_t seed = 1;
    for (const auto &w : writes) {
        const auto bytes = pattern(w.length, seed++);
        for (ByteStream *s : {static_cast<ByteStream *>(&blocks), static_cast<ByteStream *>(&plain)}) {
            ASSERT_TRUE(s->seek(w.at));
            ASSERT_TRUE(s->write(bytes.data(), std::int64_t(bytes.size())));
            EXPECT_EQ(s->position(), w.at + std::int64_t(w.length));
        }
        EXPECT_EQ(blocks.size(), plain.size());
    }
    EXPECT_EQ(contents(blocks), plain.bytes());

    std::vector<std::uint8_t> got(100, 0xEE);
    ASSERT_TRUE(blocks.seek(kBlock - 50));
    EXPECT_EQ(blocks.read(got.data(), 100), 100);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), plain.bytes().begin() + (kBlock - 50)));
    ASSERT_TRUE(blocks.seek(blocks.size() - 4));
    EXPECT_EQ(blocks.read(got.data(), 100), 4); // a short read at the end
    EXPECT_EQ(blocks.read(got.data(), 100), 0);
    EXPECT_FALSE(blocks.seek(-1));
    EXPECT_FALSE(blocks.write(got.data(), -1));
}

TEST(BlockStream, AppendFromADevice)
{
    for (size_t n : {size_t(0), size_t(5), size_t(kBlock), size_t(kBlock) * 2 + 3}) {
        const auto bytes = pattern(n, 7);
        QByteArray data(reinterpret_cast<const char *>(bytes.data()), qsizetype(n));
        QBuffer device(&data);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        BlockStream s;
        ASSERT_TRUE(s.appendFrom(device));
        EXPECT_EQ(s.size(), std::int64_t(n));
        EXPECT_EQ(contents(s), bytes);
    }
}

} // namespace
