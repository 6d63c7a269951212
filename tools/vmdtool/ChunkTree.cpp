#include "tools/vmdtool/ChunkTree.h"

#include "docmodel/ChunkTags.h"
#include "docmodel/LittleEndian.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

// One step of a body layout: skip fixed bytes, skip a count and that many records of
// `bytes` each, skip a raster object's 52 fixed bytes and the bits whose words per row and
// rows they hold, read one child chunk, or read child chunks up to the end of the body.
struct Step {
    enum Kind { Fixed, Counted, RasterBits, Child, Children } kind;
    int bytes = 0;
};

std::vector<Step> layoutOf(std::uint32_t tag)
{
    using namespace chunktag;
    const Step fixed4{Step::Fixed, 4}, child{Step::Child}, children{Step::Children};
    switch (tag) {
    case Params:
    case Pages:
    case CommLevels:
    case Marks:
    case MarksV1:
        return {children};
    case Layer:
        return {fixed4, children};
    case Page:
        return {{Step::Fixed, 16}, child, child, fixed4, children};
    case PageV1:
        return {{Step::Fixed, 8}, child, child, fixed4, children};
    case Mark:
        return {{Step::Counted, 48}, child};
    case ScriptData:
    case ScriptDataV1:
        return {children};
    case Menus:
    case Forms:
        return {fixed4, children};
    case Functions:
        return {{Step::Fixed, 8}, children};
    case ObjectRaster:
        return {{Step::RasterBits}, child};
    case ObjectPolyline:
        return {{Step::Fixed, 40}, {Step::Counted, 8}, child};
    case ObjectMark:
        return {{Step::Fixed, 40}, child};
    case ObjectMultiState:
        return {{Step::Fixed, 36}, child, child};
    case Comms:
        return {fixed4, children};
    case Comm: // fixed fields and the node count, then nodes, states and values
        return {{Step::Fixed, 40}, children};
    case CommV2:
        return {{Step::Fixed, 32}, children};
    case CommV1:
        return {{Step::Fixed, 28}, children};
    default:
        return {};
    }
}

constexpr int kMaxDepth = 64;

class TreeWriter {
public:
    explicit TreeWriter(std::span<const std::uint8_t> file) : file_(file) {}

    void line(int depth, const char *format, auto... args)
    {
        text_.append(size_t(depth) * 2, ' ');
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, format, args...);
        text_ += buffer;
        text_ += '\n';
    }

    // The chunk at `at` inside [at, end); returns where the next one starts, or none when
    // the frame does not fit (which ends the list it is in).
    std::int64_t chunk(std::int64_t at, std::int64_t end, int depth)
    {
        if (end - at < 8) {
            line(depth, "%lld bytes that are no chunk at %lld", (long long)(end - at), (long long)at);
            return -1;
        }
        const std::uint32_t tag = le::getU32(file_.data() + at);
        const std::int64_t length = std::int32_t(le::getU32(file_.data() + at + 4));
        if (length < 0 || length > end - at - 8) {
            line(depth, "0x%08X: length %lld does not fit at %lld", unsigned(tag), (long long)length, (long long)at);
            return -1;
        }
        line(depth, "0x%08X v%u length %lld at %lld", unsigned(tag), unsigned(chunktag::versionOf(tag)),
             (long long)length, (long long)at);
        const std::int64_t bodyEnd = at + 8 + length;
        if (depth + 1 >= kMaxDepth) {
            line(depth + 1, "(nested too deep)");
            return bodyEnd;
        }
        body(tag, at + 8, bodyEnd, depth + 1);
        return bodyEnd;
    }

    void list(std::int64_t at, std::int64_t end, int depth)
    {
        while (at < end && at >= 0) at = chunk(at, end, depth);
    }

    std::string take() { return std::move(text_); }

private:
    void body(std::uint32_t tag, std::int64_t at, std::int64_t end, int depth)
    {
        for (const Step &step : layoutOf(tag)) {
            if (at < 0 || at >= end) return;
            switch (step.kind) {
            case Step::Fixed:
                at += step.bytes;
                break;
            case Step::Counted:
                if (end - at < 4) return;
                at += 4 + std::int64_t(std::uint32_t(le::getU32(file_.data() + at))) * step.bytes;
                break;
            case Step::RasterBits: {
                if (end - at < 52) return;
                const std::uint64_t words = le::getU32(file_.data() + at + 20);
                const std::uint64_t rows = le::getU32(file_.data() + at + 24);
                at += 52 + std::int64_t(std::min<std::uint64_t>(words * rows, std::uint64_t(end - at))) * 4;
                break;
            }
            case Step::Child:
                at = chunk(at, end, depth);
                break;
            case Step::Children:
                list(at, end, depth);
                return;
            }
        }
    }

    std::span<const std::uint8_t> file_;
    std::string text_;
};

} // namespace

std::string DumpChunkTree(std::span<const std::uint8_t> file)
{
    TreeWriter tree(file);
    if (file.size() < size_t(docfile::HeaderSize)) {
        tree.line(0, "header: only %zu bytes", file.size());
        return tree.take();
    }
    tree.line(0, "header: magic 0x%08X%s, version %d, reserved %u", unsigned(le::getU32(file.data())),
              le::getU32(file.data()) == docfile::Magic ? "" : " (not a document file)",
              int(std::int32_t(le::getU32(file.data() + 4))), unsigned(le::getU32(file.data() + 8)));
    tree.list(docfile::HeaderSize, std::int64_t(file.size()), 0);
    return tree.take();
}
