#include "mapctl/toolwindows/ToolForm.h"

#include "platform/gdi/Dc.h"
#include "platform/gdi/ImageDc.h"

#include <QColorDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace toolwindows {

ToolForm::ToolForm(Qt::WindowFlags flags, QWidget *parent) : QWidget(parent, flags)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage ToolForm::render()
{
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (onPaint) {
        gdi::ImageDc dc(image);
        onPaint(dc);
    }
    return image;
}

void ToolForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, render());
}

void ToolForm::mousePressEvent(QMouseEvent *event)
{
    if (onMouseDown)
        onMouseDown(event->button(), int(event->position().x()), int(event->position().y()));
}

void ToolForm::mouseMoveEvent(QMouseEvent *event)
{
    if (onMouseMove) onMouseMove(event->buttons(), int(event->position().x()), int(event->position().y()));
}

void ToolForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (onMouseUp) onMouseUp(event->button(), int(event->position().x()), int(event->position().y()));
}

void ToolForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && onDeactivate)
        onDeactivate();
}

void ToolForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (onHide) onHide();
}

QRect ScreenAt(QPoint point)
{
    QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QPoint KeepOnScreen(QPoint at, QSize size, const QRect &screen, std::optional<QSize> reach)
{
    const QSize fit = reach.value_or(size);
    const int x = at.x() + fit.width() > screen.right() + 1 ? at.x() - size.width() : at.x();
    const int y = at.y() + fit.height() > screen.bottom() + 1 ? at.y() - size.height() : at.y();
    return {x, y};
}

std::vector<gdi::Point> RoundRectOutline(int left, int top, int right, int bottom, int corner)
{
    // Each corner is a quarter of an ellipse of the corner size, never more than the box.
    const double rx = std::min(corner, right - left) / 2.0;
    const double ry = std::min(corner, bottom - top) / 2.0;
    struct Centre {
        double x, y, startAngle;
    };
    const Centre centres[4] = {{right - rx, top + ry, 0}, {left + rx, top + ry, 90},
                               {left + rx, bottom - ry, 180}, {right - rx, bottom - ry, 270}};
    constexpr int Steps = 6;
    std::vector<gdi::Point> points;
    points.reserve(4 * (Steps + 1));
    for (const Centre &c : centres) {
        for (int i = 0; i <= Steps; ++i) {
            const double a = (c.startAngle + 90.0 * i / Steps) * std::numbers::pi / 180.0;
            points.push_back({int(std::lround(c.x + rx * std::cos(a))),
                              int(std::lround(c.y - ry * std::sin(a)))});
        }
    }
    return points;
}

void RoundRect(gdi::Dc &dc, int left, int top, int right, int bottom, int corner)
{
    const auto outline = RoundRectOutline(left, top, right, bottom, corner);
    dc.Polygon(outline);
}

void ClipToRoundRect(gdi::Dc &dc, int left, int top, int right, int bottom, int corner)
{
    // The region of a round rectangle is one pixel smaller on the right and bottom than the
    // figure drawn with the same numbers.
    const auto outline = RoundRectOutline(left, top, right - 1, bottom - 1, corner);
    dc.SelectClipPolygon(outline);
}

std::optional<COLORREF> AskColorWithDialog(COLORREF initial, QWidget *parent)
{
    const QColor chosen = QColorDialog::getColor(gdi::ToQColor(initial & 0xFFFFFF), parent);
    if (!chosen.isValid()) return std::nullopt;
    return gdi::FromQRgb(chosen.rgb());
}

} // namespace toolwindows
