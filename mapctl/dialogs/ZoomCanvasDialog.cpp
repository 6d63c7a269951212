#include "mapctl/dialogs/ZoomCanvasDialog.h"

#include "platform/vcl/BorderStyle.h"
#include "mapctl/dialogs/DialogGlyphs.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

ZoomCanvasDialog::ZoomCanvasDialog(QWidget *parent, const char *caption, QSize clientSize)
    : QDialog(parent, vcl::DialogBorder), caption_(QString::fromUtf8(caption))
{
    setWindowTitle(caption_);
    // As wide as the title bar needs to show the caption at the largest zoom.
    setFixedSize(std::max(clientSize.width(), vcl::TitleBarWidth(zoomCaption(MaxZoom))), clientSize.height());
    zoomOut_ = toolButton(this, "SpeedButton5", 7, 2, glyphs::zoomOut(), "Уменьшить масштаб отображения");
    zoomIn_ = toolButton(this, "SpeedButton6", 31, 2, glyphs::zoomIn(), "Увеличить масштаб отображения");
    connect(zoomOut_, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(zoomIn_, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });

    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel->setGeometry(7, 34, CanvasSide + 6, CanvasSide + 6);
    canvas_ = new toolwindows::ToolForm(Qt::Widget, this);
    canvas_->setGeometry(10, 37, CanvasSide, CanvasSide);
    canvas_->setMouseTracking(true);

    const int widths[2] = {150, 50};
    for (int i = 0, x = 0; i < 2; x += widths[i], ++i) {
        status_[i] = new QLabel(this);
        status_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        status_[i]->setGeometry(x, height() - StatusHeight, i == 1 ? width() - x : widths[i], StatusHeight);
    }
    status_[0]->setObjectName(QStringLiteral("StatusBar1"));
}

QToolButton *ZoomCanvasDialog::toolButton(QWidget *parent, const char *name, int x, int y, const QIcon &glyph,
                                          const char *hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, 24, 24);
    button->setIcon(glyph);
    button->setAutoRaise(true);
    if (hint) button->setToolTip(QString::fromUtf8(hint));
    return button;
}

QString ZoomCanvasDialog::zoomCaption(int zoom) const
{
    return caption_ + QStringLiteral(" (%1%)").arg(zoom * 100);
}

QString ZoomCanvasDialog::statusText() const
{
    return status_[0]->text();
}

void ZoomCanvasDialog::setZoom(int zoom)
{
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    setWindowTitle(zoomCaption(zoom_));
    canvas_->update();
}

void ZoomCanvasDialog::SpeedButton5Click()
{
    setZoom(zoom_ - 1);
}

void ZoomCanvasDialog::SpeedButton6Click()
{
    setZoom(zoom_ + 1);
}

void ZoomCanvasDialog::resetView()
{
    zoom_ = MinZoom;
    panX_ = panY_ = 0;
}

void ZoomCanvasDialog::pressAt(int x, int y)
{
    lastX_ = x;
    lastY_ = y;
}

QPoint ZoomCanvasDialog::dragStep(int x, int y)
{
    const int dx = (x - lastX_) / zoom_, dy = (y - lastY_) / zoom_;
    if (dx != 0) lastX_ = x;
    if (dy != 0) lastY_ = y;
    return {dx, dy};
}

void ZoomCanvasDialog::pan(int x, int y)
{
    const QPoint step = dragStep(x, y);
    panX_ = std::min(0, panX_ + step.x());
    panY_ = std::min(0, panY_ + step.y());
    canvas_->update();
}

void ZoomCanvasDialog::showPosition(int x, int y)
{
    const QPoint p = canvasPoint(x, y);
    status_[0]->setText(QStringLiteral("   X= %1   Y= %2").arg(p.x()).arg(p.y()));
}
