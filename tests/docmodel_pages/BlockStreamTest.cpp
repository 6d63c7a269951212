// The memory streams behave as a file does: the block stream reads and writes across block
// edges, writes past the end leave zeros, and its bytes copy out whole; the file image holds
// every byte a stream had, whether the stream says its size or not, and refuses writes.
#include "docmodel/BlockStream.h"
#include "docmodel/FileImage.h"
#include "platform/memory/PageBuffer.h"


#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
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

// A stream that cannot say how much it holds, nor seek, as a pipe cannot.
class PipeStream : public ByteStream {
public:
    explicit PipeStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::int64_t size() const override { return 0; }
    std::int64_t position() const override { return 0; }
    bool seek(std::int64_t) override { return false; }
    std::int64_t read(void *data, std::int64_t count) override
    {
        const std::int64_t n = std::min<std::int64_t>(count, std::int64_t(bytes_.size()) - at_);
        if (n > 0) std::memcpy(data, bytes_.data() + at_, size_t(n));
        at_ += n;
        return n;
    }
    bool write(const void *, std::int64_t) override { return false; }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t at_ = 0;
};

std::vector<std::uint8_t> contents(FileImage &s)
{
    std::vector<std::uint8_t> out(size_t(s.size()));
    EXPECT_TRUE(s.seek(0));
    EXPECT_EQ(s.read(out.data(), s.size()), s.size());
    return out;
}

TEST(FileImage, ReadsAWholeStream)
{
    for (const bool pipe : {false, true}) {
        for (size_t n : {size_t(0), size_t(5), size_t(1) << 16, (size_t(1) << 17) + 3, size_t(kBlock) * 2 + 3}) {
            SCOPED_TRACE(testing::Message() << "pipe " << pipe << ", " << n << " bytes");
            const auto bytes = pattern(n, 7);
            std::unique_ptr<ByteStream> source;
            if (pipe) source = std::make_unique<PipeStream>(bytes);
            else source = std::make_unique<MemoryStream>(bytes);
            FileImage s;
            ASSERT_TRUE(s.readFrom(*source));
            EXPECT_EQ(s.size(), std::int64_t(n));
            EXPECT_EQ(contents(s), bytes);
            const std::span<const std::uint8_t> piece = s.contiguousAt(0);
            EXPECT_EQ(std::int64_t(piece.size()), s.size()); // one piece from the start
            EXPECT_TRUE(s.contiguousAt(s.size()).empty());
            EXPECT_FALSE(s.write(bytes.data(), 1));
        }
    }
}

// How many pages of the buffer the system has made.
size_t residentPages(const PageBuffer &buffer)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> made((buffer.size() + page - 1) / page);
    if (::mincore(buffer.data(), buffer.size(), made.data()) != 0) return 0;
    return size_t(std::count_if(made.begin(), made.end(), [](unsigned char m) { return m & 1; }));
}

// Room for the frames of a long list is written only as far as the list goes: its pages
// must not all be made (and zeroed) before the list is read.
TEST(PageBuffer, MakesPagesAtOnceOnlyWhenAsked)
{
    constexpr size_t kBytes = size_t(64) << 20;
    const size_t pages = kBytes / size_t(::sysconf(_SC_PAGESIZE));
    PageBuffer room(kBytes, PageBuffer::Pages::WhenWritten);
    ASSERT_NE(room.data(), nullptr);
    room.data()[0] = 1;
    EXPECT_LT(residentPages(room), pages / 8); // at most a huge page or two
    const PageBuffer filled(kBytes);
    ASSERT_NE(filled.data(), nullptr);
    EXPECT_EQ(residentPages(filled), pages);
}

} // namespace
