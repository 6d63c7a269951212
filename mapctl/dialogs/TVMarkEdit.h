// The vector-mark editor: a modal window that edits the figures of one mark on an enlarged
// canvas. Six tools draw lines, rectangles, ellipses, quadrilaterals, triangles and sectors
// with two clicks; the selection tool picks a figure and drags the handles of its defining
// points; the border and fill colour panels (white meaning none), the border width and the
// delete button apply to the selected figure. The right button pans, the zoom buttons
// enlarge up to 400 %. Figures change in place: closing never undoes anything.
#pragma once

#include "mapctl/dialogs/ZoomCanvasDialog.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class QSpinBox;
class QToolButton;
class TMapMark;

namespace gdi {
class Dc;
}

// A colour swatch that reports clicks; -1 shows as "none" (white, struck through in red).
class ColorPanel : public QWidget {
public:
    ColorPanel(QWidget *parent, std::int32_t color);
    std::int32_t color() const { return color_; }
    void setColor(std::int32_t color);
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::int32_t color_;
};

class TVMarkEdit : public ZoomCanvasDialog {
public:
    explicit TVMarkEdit(QWidget *parent = nullptr);
    ~TVMarkEdit() override;

    // Shows the window modally on the mark; afterwards the mark has no selected figure.
    void Execute(TMapMark *mark);

    // Any tool button: a figure waiting for its second click is dropped.
    void TBSelectClick();
    void TBClearClick();
    // Either colour panel: the colour question, white answered as none.
    void Color1Click(ColorPanel *panel);
    void CSpinEdit1Change();
    // The canvas's events, in canvas pixels.
    void CanvasPaint(gdi::Dc &dc);
    void CanvasMouseDown(Qt::MouseButton button, int x, int y);
    void CanvasMouseMove(Qt::MouseButtons buttons, int x, int y);
    void CanvasMouseUp();

    // Asked for the panels' colours; the colour dialog unless a caller sets another.
    toolwindows::ColorQuestion askColor = toolwindows::AskColorWithDialog;

    TMapMark *mark() const { return mark_.get(); }
    // 0 none, 1..4 the selected figure's point 0..3, -1 a press on the figure off its points.
    int draggedHandle() const { return handle_; }
    // The first point of a figure being drawn; x -1 when none.
    QPoint firstPoint() const { return {firstX_, firstY_}; }
    // The tool buttons: TBSelect, and the figure tools by figure type 1..6.
    QToolButton *selectTool() const { return tools_[0]; }
    QToolButton *figureTool(int type) const { return type >= 1 && type <= 6 ? tools_[type] : nullptr; }
    QToolButton *deleteButton() const { return clear_; }
    QSpinBox *widthEdit() const { return width_; }
    ColorPanel *borderPanel() const { return color1_; }
    ColorPanel *fillPanel() const { return color2_; }

private:
    // The figure type of the tool that is down, 0 for the selection tool.
    int toolType() const;
    void showFigure(int index);
    void addFigure(int type, QPoint first, QPoint second);

    ComPtr<TMapMark> mark_;
    int handle_ = 0;
    int firstX_ = -1;
    int firstY_ = -1;
    QToolButton *tools_[7];
    QToolButton *clear_;
    QToolButton *clearMark_;
    QSpinBox *width_;
    ColorPanel *color1_;
    ColorPanel *color2_;
};
