/*
 * Builds an icon on each call by handing a small drawing lambda to drawn(), which supplies a
 * transparent pixmap with an antialiased painter and wraps the result. Coordinates are pixels of a
 * Side x Side square, with y growing downwards. page() and magnifier() hold the shapes that
 * several icons share. Later strokes cover earlier ones, so the order of calls inside a lambda is
 * part of the picture.
 */
#include "mapctl/dialogs/DialogGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace glyphs {

namespace {

constexpr int Side = 16;

// The painter arrives with its default pen and brush, so a lambda sets its own before drawing.
QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the icon takes the pixmap, which must not be
        // copied while it is still being painted on.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, true);
        draw(p);
    }
    return QIcon(pixmap);
}

// The cut corner takes 3 pixels: for r = (3.5, 1.5, 10, 13) the top edge stops at x = 10.5 and the
// slant ends at (13.5, 4.5). Edges at half coordinates let the 1-pixel pen fill whole pixels
// instead of blurring over two.
void page(QPainter &p, QRectF r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

// The lens is centred on (6, 6), where the strokes of the sign cross. The horizontal stroke is
// common to both signs; `plus` adds the vertical one.
void magnifier(QPainter &p, bool plus)
{
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
    p.setBrush(QColor(0xE0, 0xF0, 0xFF));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (plus) p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
}

} // namespace

QIcon newItem()
{
    return drawn([](QPainter &p) {
        page(p, QRectF(3.5, 1.5, 10, 13));
        p.setPen(QPen(QColor(0x00, 0x90, 0x00), 2));
        p.drawLine(QPointF(8.5, 5), QPointF(8.5, 12));
        p.drawLine(QPointF(5, 8.5), QPointF(12, 8.5));
    });
}

QIcon duplicate()
{
    return drawn([](QPainter &p) {
        page(p, QRectF(1.5, 1.5, 9, 11));
        // The front page lies 4 pixels right and 3 down, and its white fill hides the overlapped
        // part of the first.
        page(p, QRectF(5.5, 4.5, 9, 11));
    });
}

QIcon remove()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(0xD0, 0x10, 0x10), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
}

QIcon zoomOut()
{
    return drawn([](QPainter &p) { magnifier(p, false); });
}

QIcon zoomIn()
{
    return drawn([](QPainter &p) { magnifier(p, true); });
}

QIcon select()
{
    return drawn([](QPainter &p) {
        const QPointF arrow[] = {{4, 1.5}, {4, 13}, {6.8, 10.3}, {9, 14.5}, {10.8, 13.6}, {8.7, 9.5}, {12.5, 9.5}};
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(arrow, 7);
    });
}

QIcon addNode()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(0x00, 0x00, 0x80), 1.5));
        // The line runs between the centres of the two circles, (3, 12) and (11, 5), and comes
        // first so that their fill covers its ends.
        p.drawLine(QPointF(3, 12), QPointF(11, 5));
        p.setPen(QPen(QColor(0x60, 0x00, 0x60), 1));
        p.setBrush(QColor(0xFF, 0x00, 0xFF));
        p.drawEllipse(QRectF(1, 10, 4, 4));
        p.drawEllipse(QRectF(9, 3, 4, 4));
        p.setPen(QPen(QColor(0x00, 0x90, 0x00), 2));
        p.drawLine(QPointF(12, 10), QPointF(12, 15.5));
        p.drawLine(QPointF(9.25, 12.75), QPointF(14.75, 12.75));
    });
}

QIcon figure(int type)
{
    return drawn([type](QPainter &p) {
        p.setPen(QPen(QColor(0x00, 0x00, 0x80), 1.5));
        p.setBrush(QColor(0xA0, 0xC8, 0xFF));
        switch (type) {
        case 1: p.drawLine(QPointF(2, 13), QPointF(14, 3)); break;
        case 2: p.drawRect(QRectF(2.5, 4.5, 11, 8)); break;
        case 3: p.drawEllipse(QRectF(1.5, 3.5, 13, 9)); break;
        case 4: {
            const QPointF q[] = {{2, 5}, {11, 2.5}, {14, 12}, {4, 13.5}};
            p.drawPolygon(q, 4);
            break;
        }
        case 5: {
            const QPointF t[] = {{8, 2}, {14, 13.5}, {2, 13.5}};
            p.drawPolygon(t, 3);
            break;
        }
        case 6:
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock: this arc starts at 30 degrees and ends at 270, the bottom of the circle.
            p.drawArc(QRectF(2, 2, 12, 12), 30 * 16, 240 * 16);
            break;
        // Any other type gives a blank transparent icon of the usual size, not a null icon.
        default: break;
        }
    });
}

QIcon deleteFigure()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(0x00, 0x00, 0x80), 1));
        p.setBrush(QColor(0xA0, 0xC8, 0xFF));
        p.drawRect(QRectF(1.5, 1.5, 9, 7));
        p.setPen(QPen(QColor(0xD0, 0x10, 0x10), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(14, 14));
        p.drawLine(QPointF(14, 7), QPointF(7, 14));
    });
}

QIcon clearMark()
{
    return drawn([](QPainter &p) {
        page(p, QRectF(2.5, 1.5, 11, 13));
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.drawLine(QPointF(5, 6), QPointF(11, 6));
        p.drawLine(QPointF(5, 9), QPointF(11, 9));
    });
}

QIcon copy()
{
    return duplicate();
}

QIcon cut()
{
    return drawn([](QPainter &p) {
        // Two blades crossing above two round handles.
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 1.5), QPointF(10, 10));
        p.drawLine(QPointF(11, 1.5), QPointF(6, 10));
        p.setPen(QPen(QColor(0x00, 0x00, 0x90), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 9.5, 5, 5));
        p.drawEllipse(QRectF(9, 9.5, 5, 5));
    });
}

QIcon paste()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(0x60, 0x40, 0x10), 1));
        p.setBrush(QColor(0xC8, 0x96, 0x50));
        p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
        p.setBrush(QColor(0xB0, 0xB0, 0xB0));
        p.drawRect(QRectF(4.5, 1.5, 4, 2.5));
        // The page comes last so that it covers the lower right part of the board.
        page(p, QRectF(6.5, 6.5, 8, 8.5));
    });
}

} // namespace glyphs
