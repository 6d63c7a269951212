/*
 * Turns a logical font into a Qt font with its measured cell. The face name goes through the alias
 * table, the height becomes a pixel size, and the result is kept in a cache shared by all calls.
 * Measuring is the costly part, since each trial size builds a new font.
 */
#include "platform/gdi/FontFace.h"

#include "platform/text/Cp1251.h"

#include <QFontMetrics>

#include <algorithm>
#include <map>
#include <tuple>

namespace gdi {

namespace {

// Keeps a font from a damaged document from asking for glyphs of absurd size.
constexpr int kMaxPixelSize = 4096;
constexpr int kDefaultCellHeight = 16;

struct FaceAlias {
    const char *stored;
    const char *installed;
};

const FaceAlias kAliases[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Lucida Console", "DejaVu Sans Mono"},
    {"MS Sans Serif", "DejaVu Sans"},
    {"System", "DejaVu Sans"},
};

QFont baseFont(const Font &f, int pixelSize)
{
    QFont q(InstalledFace(f.face));
    q.setPixelSize(std::max(pixelSize, 1));
    // Weight 0 counts as 400; others are held within 1 to 1000.
    q.setWeight(QFont::Weight(std::clamp(f.weight == 0 ? 400 : f.weight, 1, 1000)));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    q.setStyleStrategy(QFont::PreferAntialias);
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

// The largest pixel size whose cell (ascent + descent) is at most `cell`.
int pixelSizeForCell(const Font &f, int cell)
{
    auto cellOf = [&](int px) { return QFontMetrics(baseFont(f, px)).height(); };
    const int probe = std::max(cellOf(cell), 1);
    // Scales the cell by how far the first trial missed: a cell of 16 that measures 19 starts at
    // 256 / 19 = 13. The loops then correct rounding one pixel at a time, down first and then up.
    // Size 1 is kept even if it does not fit.
    int px = std::clamp(int(std::int64_t(cell) * cell / probe), 1, kMaxPixelSize);
    while (px > 1 && cellOf(px) > cell) --px;
    while (px < kMaxPixelSize && cellOf(px + 1) <= cell) ++px;
    return px;
}

} // namespace

QString InstalledFace(std::string_view storedFace)
{
    for (const FaceAlias &a : kAliases)
        if (cp1251::equalsIgnoreCase(storedFace, a.stored)) return QString::fromLatin1(a.installed);
    return cp1251::toQString(storedFace);
}

ScreenFont ScreenFontFor(const Font &f, int characterExtra)
{
    using Key = std::tuple<std::string, int, int, bool, bool, bool, int>;
    static std::map<Key, ScreenFont> cache;
    // Escapement is not in the key, so fonts that differ only in rotation share an entry. Any new
    // field that affects the QFont must be added here.
    const Key key{f.face, f.height, f.weight, f.italic, f.underline, f.strikeOut, characterExtra};
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    const std::int64_t h = f.height;
    // Widened to 64 bits so the lowest int can be negated. Height -12 gives 12, and 0 gives the
    // default 16.
    const int cell = int(std::clamp<std::int64_t>(h > 0 ? h : h < 0 ? -h : kDefaultCellHeight,
                                                  1, kMaxPixelSize));
    // A positive height is the cell; a negative one the character height (the pixel size).
    const int px = h >= 0 ? pixelSizeForCell(f, cell) : cell;
    ScreenFont out;
    out.font = baseFont(f, px);
    if (characterExtra != 0) out.font.setLetterSpacing(QFont::AbsoluteSpacing, characterExtra);
    const QFontMetrics m(out.font);
    out.ascent = m.ascent();
    out.descent = m.descent();
    // Reports the requested cell for a height of zero or more, even if the chosen font is a little
    // shorter.
    out.cellHeight = h >= 0 ? cell : m.height();
    // Bounds the cache by emptying it whole; the result is a separate copy and survives.
    if (cache.size() > 256) cache.clear();
    cache.emplace(key, out);
    return out;
}

} // namespace gdi
