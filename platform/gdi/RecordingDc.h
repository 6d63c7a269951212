// A device context that draws nothing and logs every call with its arguments and the state
// it ran in, for tests of drawing code whose pixels depend on fonts or on Qt's rasteriser
// (text, rotations, wide pens, curves).
#pragma once

#include "platform/gdi/Dc.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gdi {

struct DcCall {
    std::string name;
    std::string args;  // comma-separated; colours as 0xBBGGRR, texts quoted (cp1251 bytes)
    DcState state;     // the state after the call

    std::string text() const { return name + "(" + args + ")"; }
};

// Text names for logs and messages.
const char *PenStyleName(PenStyle style);
std::string DescribePen(const Pen &pen);
std::string DescribeBrush(const Brush &brush);
std::string DescribeFont(const Font &font);

class RecordingDc : public DcBase {
public:
    explicit RecordingDc(Size size = {640, 480}) : size_(size) {}

    const std::vector<DcCall> &calls() const { return calls_; }
    // "Name(args)" of every call, or of the calls with the given name.
    std::vector<std::string> texts() const;
    std::vector<std::string> texts(std::string_view name) const;
    void clear() { calls_.clear(); }

    Size size() const override { return size_; }

    Pen SelectPen(const Pen &pen) override;
    Brush SelectBrush(const Brush &brush) override;
    Font SelectFont(const Font &font) override;
    BkMode SetBkMode(BkMode mode) override;
    COLORREF SetBkColor(COLORREF color) override;
    COLORREF SetTextColor(COLORREF color) override;
    Point SetBrushOrg(Point origin) override;
    int SetTextCharacterExtra(int extra) override;
    int SaveDC() override;
    bool RestoreDC(int level) override;
    void SetWorldTransform(const XForm &transform) override;
    void SelectClipRect(const Rect &rect) override;
    void SelectClipPolygon(std::span<const Point> points) override;
    void IntersectClipRect(const Rect &rect) override;
    void SelectClipNone() override;

    Point MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(std::span<const Point> points) override;
    void Polygon(std::span<const Point> points) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
             int yEnd) override;
    void FillRect(const Rect &rect, const Brush &brush) override;
    void InvertRect(const Rect &rect) override;
    void TextOut(int x, int y, std::string_view text) override;
    // A fixed measure, so tests know it: each character is half the cell height wide (plus
    // the character extra); the cell height is the font's height (16 for 0, |h| for h < 0).
    Size GetTextExtent(std::string_view text) override;
    TextMetrics GetTextMetrics() override;
    void SetPixel(int x, int y, COLORREF color) override;
    COLORREF GetPixel(int x, int y) const override;
    void BitBlt(int x, int y, int width, int height, const QImage &source, int xSrc,
                int ySrc) override;
    void StretchBlt(int x, int y, int width, int height, const QImage &source, int xSrc,
                    int ySrc, int widthSrc, int heightSrc) override;
    void MonoBlit(const Rect &destination, MonoImage image, COLORREF color) override;

private:
    void log(std::string name, std::string args);

    Size size_;
    std::vector<DcCall> calls_;
    std::map<std::pair<int, int>, COLORREF> pixels_;
};

} // namespace gdi
