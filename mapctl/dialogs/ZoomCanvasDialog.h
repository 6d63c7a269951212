// What the vector-mark editor and the comm editor share: a modal window with the zoom buttons,
// an enlarged canvas in a sunken frame and a status bar of two panels. A canvas pixel (x, y)
// stands for the point (x / zoom - pan x, y / zoom - pan y) of the element edited, so the
// element's own top-left corner is at the pan offset. The zoom factor runs 1..4, shown in the
// caption as 100..400 %; right-drags move the pan offset, which never rises above 0, so that
// corner never leaves the canvas's.
#pragma once

#include "mapctl/toolwindows/ToolForm.h"

#include <QDialog>
#include <QPoint>
#include <QString>

class QIcon;
class QLabel;
class QToolButton;

class ZoomCanvasDialog : public QDialog {
public:
    static constexpr int MinZoom = 1;
    static constexpr int MaxZoom = 4;
    static constexpr int CanvasSide = 150;
    static constexpr int StatusHeight = 19;

    void SpeedButton5Click(); // zoom out
    void SpeedButton6Click(); // zoom in

    int zoom() const { return zoom_; }
    int panX() const { return panX_; }
    int panY() const { return panY_; }
    toolwindows::ToolForm *canvas() const { return canvas_; }
    QToolButton *zoomOutButton() const { return zoomOut_; }
    QToolButton *zoomInButton() const { return zoomIn_; }
    // The status bar's first panel.
    QString statusText() const;

protected:
    // `caption` (UTF-8) is the title that the zoom's percent follows; the window's client area
    // is fixed at `clientSize`.
    ZoomCanvasDialog(QWidget *parent, const char *caption, QSize clientSize);

    // A 24 x 24 tool button with a glyph and a hint (UTF-8, none when null).
    static QToolButton *toolButton(QWidget *parent, const char *name, int x, int y, const QIcon &glyph,
                                   const char *hint);

    // The element point a canvas pixel stands for, relative to the element's corner.
    QPoint canvasPoint(int x, int y) const { return {x / zoom_ - panX_, y / zoom_ - panY_}; }
    // Clamped to 1..4; the caption shows it and the canvas repaints.
    void setZoom(int zoom);
    // Zoom 1 and no pan, for a new element.
    void resetView();
    // Where a press or a drag step was last taken.
    void pressAt(int x, int y);
    // The whole element units the mouse moved since the last point; the last point moves on an
    // axis only when its step is not 0, so movements below one unit add up until they make one.
    QPoint dragStep(int x, int y);
    // A right-drag step: the pan offset follows, never above 0; the canvas repaints.
    void pan(int x, int y);
    // The status bar's first panel shows the point under the canvas pixel.
    void showPosition(int x, int y);

private:
    // The caption with the zoom in percent.
    QString zoomCaption(int zoom) const;
    QString caption_;
    int zoom_ = 1;
    int panX_ = 0;
    int panY_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
    QToolButton *zoomOut_;
    QToolButton *zoomIn_;
    toolwindows::ToolForm *canvas_;
    QLabel *status_[2];
};
