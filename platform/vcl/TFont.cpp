#include "platform/vcl/TFont.h"

#include "platform/gdi/FontFace.h"

#include <algorithm>
#include <cmath>

template <class T>
void TFont::update(T &field, const T &value)
{
    if (field == value) return;
    field = value;
    emit changed();
}

void TFont::SetName(const std::string &name) { update(name_, name); }
void TFont::SetColor(TColor color) { update(color_, color); }
void TFont::SetSize(int points) { update(size_, points); }
void TFont::SetStyle(int bits) { update(style_, bits & kAllFontStyles); }

int TFont::Height() const
{
    // Rounded, as the platform's MulDiv does: 8 points are 11 pixels.
    const double pixels = std::round(size_ * 96.0 / 72.0);
    return -int(std::clamp(pixels, -2147483647.0, 2147483647.0));
}

void TFont::Assign(const TFont &other)
{
    if (&other == this) return;
    const bool same = name_ == other.name_ && color_ == other.color_ && size_ == other.size_ &&
                      style_ == other.style_;
    name_ = other.name_;
    color_ = other.color_;
    size_ = other.size_;
    style_ = other.style_;
    if (!same) emit changed();
}

gdi::Font TFont::ToGdiFont() const
{
    gdi::Font f;
    f.face = name_;
    f.height = Height();
    f.weight = style_ & fsBold ? 700 : 400;
    f.escapement = 0;
    f.italic = style_ & fsItalic;
    f.underline = style_ & fsUnderline;
    f.strikeOut = style_ & fsStrikeOut;
    return f;
}

QFont TFont::ToQFont() const
{
    QFont f(gdi::InstalledFace(name_));
    // Within 1..1000 pixels, so that no stored size can ask for glyphs that stall painting.
    f.setPixelSize(int(std::clamp<std::int64_t>(std::abs(std::int64_t(Height())), 1, 1000)));
    f.setBold(style_ & fsBold);
    f.setItalic(style_ & fsItalic);
    f.setUnderline(style_ & fsUnderline);
    f.setStrikeOut(style_ & fsStrikeOut);
    return f;
}
