// A page's background picture: a bitmap whose top-left lies at the map point (X, Y) and
// whose pixels show one to one at the zoom Scale. The map editor loads, sizes, places and
// shows it; page painting stretches it under the map layers. It is not stored in the file.
#pragma once

#include "platform/gdi/ImageDc.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class TBMP {
public:
    TBMP();
    ~TBMP();
    TBMP(const TBMP &) = delete;
    TBMP &operator=(const TBMP &) = delete;

    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Scale = 100; // the zoom in percent at which a picture pixel is a window pixel
    std::int32_t Visible = 1;

    // Resize the picture, keeping the pixels that still fit; new pixels are white. A size
    // beyond the bitmap limits (or negative) is refused and the picture stays as it was.
    bool set_Width(std::int32_t width);
    bool set_Height(std::int32_t height);
    std::int32_t get_Width() const { return width_; }
    std::int32_t get_Height() const { return height_; }

    // A device context that draws into the picture (which has no pixels while either side
    // is 0); valid until the picture is resized or loaded again.
    gdi::Dc &get_CanvasHandle();

    // Replaces the picture with the BMP file; a file that does not read leaves the picture
    // as it was and returns false with `error` saying why.
    bool LoadFromFile(const QString &fileName, std::string *error = nullptr);

    // Takes `image` as the picture (in 32-bit RGB); a size beyond the bitmap limits is
    // refused and the picture stays as it was.
    bool Assign(QImage image);

    const QImage &bitmap() const { return bitmap_; }

private:
    bool resize(std::int32_t width, std::int32_t height);
    void replace(QImage image);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    QImage bitmap_;
    std::unique_ptr<gdi::ImageDc> canvas_;
};
