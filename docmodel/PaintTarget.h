// Where a page's finished image goes: the window of the map view, or an image kept in
// memory by tools and tests. The page paints off-screen and hands the target the whole
// image in one step, so a window never shows a half-drawn page.
#pragma once

#include <QImage>

class PaintTarget {
public:
    virtual ~PaintTarget() = default;

    // Shows the finished image with its top-left at the window pixel (left, top).
    virtual void ShowPage(const QImage &image, int left, int top) = 0;
};

// A target that keeps what it is shown on a surface of its own size, as a window does.
class ImagePaintTarget : public PaintTarget {
public:
    ImagePaintTarget(int width, int height);

    void ShowPage(const QImage &image, int left, int top) override;

    const QImage &surface() const { return surface_; }
    int paintCount() const { return paints_; }

private:
    QImage surface_;
    int paints_ = 0;
};
