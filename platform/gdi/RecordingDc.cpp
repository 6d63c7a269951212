#include "platform/gdi/RecordingDc.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace gdi {

namespace {

std::string hex(COLORREF c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X", unsigned(c));
    return buf;
}

template <class... T>
std::string join(const T &...parts)
{
    std::string out;
    ((out += (out.empty() ? "" : ","), out += parts), ...);
    return out;
}

std::string num(long long v) { return std::to_string(v); }

std::string numF(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string points(std::span<const Point> pts)
{
    std::string out;
    for (const Point &p : pts) {
        if (!out.empty()) out += ",";
        out += "(" + num(p.x) + "," + num(p.y) + ")";
    }
    return out;
}

std::string rect(const Rect &r) { return join(num(r.left), num(r.top), num(r.right), num(r.bottom)); }

const char *hatchName(HatchStyle h)
{
    static const char *const names[] = {"Horizontal", "Vertical", "FDiagonal",
                                        "BDiagonal", "Cross", "DiagCross"};
    return names[int(h) % 6];
}

} // namespace

const char *PenStyleName(PenStyle style)
{
    static const char *const names[] = {"Solid", "Dash", "Dot", "DashDot",
                                        "DashDotDot", "Null", "InsideFrame"};
    return int(style) < 7 ? names[int(style)] : "?";
}

std::string DescribePen(const Pen &pen)
{
    return join(std::string(PenStyleName(pen.style)), num(pen.width), hex(pen.color));
}

std::string DescribeBrush(const Brush &brush)
{
    switch (brush.kind) {
    case BrushKind::Solid: return "Solid," + hex(brush.color);
    case BrushKind::Hollow: return "Hollow";
    case BrushKind::Hatched: return join(std::string("Hatched"), std::string(hatchName(brush.hatch)), hex(brush.color));
    case BrushKind::Pattern:
        return join(std::string("Pattern"), num(brush.pattern ? brush.pattern->width() : 0),
                    num(brush.pattern ? brush.pattern->height() : 0), hex(brush.color),
                    hex(brush.color1));
    }
    return "?";
}

std::string DescribeFont(const Font &f)
{
    std::string styles = std::string(f.italic ? "i" : "") + (f.underline ? "u" : "") + (f.strikeOut ? "s" : "");
    return join("\"" + f.face + "\"", num(f.height), num(f.weight), num(f.escapement), styles);
}

std::vector<std::string> RecordingDc::texts() const
{
    std::vector<std::string> out;
    for (const DcCall &c : calls_) out.push_back(c.text());
    return out;
}

std::vector<std::string> RecordingDc::texts(std::string_view name) const
{
    std::vector<std::string> out;
    for (const DcCall &c : calls_)
        if (c.name == name) out.push_back(c.text());
    return out;
}

void RecordingDc::log(std::string name, std::string args)
{
    calls_.push_back({std::move(name), std::move(args), state()});
}

Pen RecordingDc::SelectPen(const Pen &pen)
{
    Pen old = DcBase::SelectPen(pen);
    log("SelectPen", DescribePen(pen));
    return old;
}

Brush RecordingDc::SelectBrush(const Brush &brush)
{
    Brush old = DcBase::SelectBrush(brush);
    log("SelectBrush", DescribeBrush(brush));
    return old;
}

Font RecordingDc::SelectFont(const Font &font)
{
    Font old = DcBase::SelectFont(font);
    log("SelectFont", DescribeFont(font));
    return old;
}

BkMode RecordingDc::SetBkMode(BkMode mode)
{
    BkMode old = DcBase::SetBkMode(mode);
    log("SetBkMode", mode == BkMode::Opaque ? "Opaque" : "Transparent");
    return old;
}

COLORREF RecordingDc::SetBkColor(COLORREF color)
{
    COLORREF old = DcBase::SetBkColor(color);
    log("SetBkColor", hex(color));
    return old;
}

COLORREF RecordingDc::SetTextColor(COLORREF color)
{
    COLORREF old = DcBase::SetTextColor(color);
    log("SetTextColor", hex(color));
    return old;
}

Point RecordingDc::SetBrushOrg(Point origin)
{
    Point old = DcBase::SetBrushOrg(origin);
    log("SetBrushOrg", join(num(origin.x), num(origin.y)));
    return old;
}

int RecordingDc::SetTextCharacterExtra(int extra)
{
    int old = DcBase::SetTextCharacterExtra(extra);
    log("SetTextCharacterExtra", num(extra));
    return old;
}

int RecordingDc::SaveDC()
{
    int level = DcBase::SaveDC();
    log("SaveDC", num(level));
    return level;
}

bool RecordingDc::RestoreDC(int level)
{
    bool ok = DcBase::RestoreDC(level);
    log("RestoreDC", num(level));
    return ok;
}

void RecordingDc::SetWorldTransform(const XForm &t)
{
    DcBase::SetWorldTransform(t);
    log("SetWorldTransform",
        join(numF(t.eM11), numF(t.eM12), numF(t.eM21), numF(t.eM22), numF(t.eDx), numF(t.eDy)));
}

void RecordingDc::SelectClipRect(const Rect &r)
{
    DcBase::SelectClipRect(r);
    log("SelectClipRect", rect(r));
}

void RecordingDc::SelectClipPolygon(std::span<const Point> pts)
{
    DcBase::SelectClipPolygon(pts);
    log("SelectClipPolygon", points(pts));
}

void RecordingDc::IntersectClipRect(const Rect &r)
{
    DcBase::IntersectClipRect(r);
    log("IntersectClipRect", rect(r));
}

void RecordingDc::SelectClipNone()
{
    DcBase::SelectClipNone();
    log("SelectClipNone", "");
}

Point RecordingDc::MoveTo(int x, int y)
{
    Point old = DcBase::MoveTo(x, y);
    log("MoveTo", join(num(x), num(y)));
    return old;
}

void RecordingDc::LineTo(int x, int y)
{
    mutableState().position = {x, y};
    log("LineTo", join(num(x), num(y)));
}

void RecordingDc::Polyline(std::span<const Point> pts) { log("Polyline", points(pts)); }
void RecordingDc::Polygon(std::span<const Point> pts) { log("Polygon", points(pts)); }

void RecordingDc::Rectangle(int l, int t, int r, int b)
{
    log("Rectangle", join(num(l), num(t), num(r), num(b)));
}

void RecordingDc::Ellipse(int l, int t, int r, int b)
{
    log("Ellipse", join(num(l), num(t), num(r), num(b)));
}

void RecordingDc::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    log("Arc", join(num(l), num(t), num(r), num(b), num(xs), num(ys), num(xe), num(ye)));
}

void RecordingDc::FillRect(const Rect &r, const Brush &brush)
{
    log("FillRect", join(rect(r), DescribeBrush(brush)));
}

void RecordingDc::InvertRect(const Rect &r) { log("InvertRect", rect(r)); }

void RecordingDc::TextOut(int x, int y, std::string_view text)
{
    log("TextOut", join(num(x), num(y), "\"" + std::string(text) + "\""));
}

TextMetrics RecordingDc::GetTextMetrics()
{
    const std::int64_t h = state().font.height;
    const int cell = int(h == 0 ? 16 : std::min<std::int64_t>(h > 0 ? h : -h, 100000));
    const int descent = cell / 4;
    return {cell, cell - descent, descent, cell / 2};
}

Size RecordingDc::GetTextExtent(std::string_view text)
{
    const TextMetrics m = GetTextMetrics();
    const std::int64_t width = std::int64_t(text.size()) * (m.aveCharWidth + state().textCharacterExtra);
    return {int(std::clamp<std::int64_t>(width, 0, INT32_MAX)), m.height};
}

void RecordingDc::SetPixel(int x, int y, COLORREF color)
{
    log("SetPixel", join(num(x), num(y), hex(color)));
    if (x >= 0 && y >= 0 && x < size_.cx && y < size_.cy) pixels_[{x, y}] = color;
}

COLORREF RecordingDc::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= size_.cx || y >= size_.cy) return CLR_INVALID;
    auto it = pixels_.find({x, y});
    return it == pixels_.end() ? 0xFFFFFF : it->second;
}

void RecordingDc::BitBlt(int x, int y, int w, int h, const QImage &src, int xs, int ys)
{
    log("BitBlt", join(num(x), num(y), num(w), num(h), num(src.width()) + "x" + num(src.height()),
                       num(xs), num(ys)));
}

void RecordingDc::StretchBlt(int x, int y, int w, int h, const QImage &src, int xs, int ys,
                             int ws, int hs)
{
    log("StretchBlt", join(num(x), num(y), num(w), num(h),
                           num(src.width()) + "x" + num(src.height()), num(xs), num(ys), num(ws),
                           num(hs)));
}

void RecordingDc::MonoBlit(const Rect &d, MonoImage image, COLORREF color)
{
    log("MonoBlit", join(rect(d), num(image.width()) + "x" + num(image.height()), hex(color)));
}

} // namespace gdi
