#include "mapctl/EditorCursors.h"

#include <QPainter>
#include <QPixmap>

#include <functional>

namespace {

constexpr int Side = 32;

// An arrow pointing at the top-left corner, the base of the placing cursors.
void drawArrow(QPainter &p)
{
    const QPoint arrow[] = {{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}};
    p.drawPolygon(arrow, 7);
}

QCursor drawn(const std::function<void(QPainter &)> &draw, int hotX, int hotY)
{
    QPixmap image(Side, Side);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    draw(p);
    p.end();
    return QCursor(image, hotX, hotY);
}

} // namespace

QCursor EditorCursorShape(EditorCursor cursor)
{
    switch (cursor) {
    case EditorCursor::AddMark:
        return drawn([](QPainter &p) { drawArrow(p); p.drawEllipse(14, 14, 10, 10); }, 0, 0);
    case EditorCursor::AddMark1:
        return drawn([](QPainter &p) {
            drawArrow(p);
            p.drawEllipse(14, 14, 10, 10);
            p.drawLine(19, 16, 19, 22);
        }, 0, 0);
    case EditorCursor::AddBgImage:
        return drawn([](QPainter &p) {
            drawArrow(p);
            p.drawRect(13, 14, 14, 11);
            p.drawLine(14, 24, 19, 18);
            p.drawLine(19, 18, 26, 24);
        }, 0, 0);
    case EditorCursor::AddObject:
        return drawn([](QPainter &p) { drawArrow(p); p.drawRect(14, 14, 11, 11); }, 0, 0);
    case EditorCursor::MoveNode:
        return drawn([](QPainter &p) {
            p.drawRect(12, 12, 7, 7);
            p.drawLine(15, 2, 15, 29);
            p.drawLine(2, 15, 29, 15);
        }, 15, 15);
    case EditorCursor::Resize:
        return drawn([](QPainter &p) {
            p.drawLine(6, 6, 25, 25);
            p.drawPolygon(QPolygon({{6, 6}, {13, 6}, {6, 13}}));
            p.drawPolygon(QPolygon({{25, 25}, {18, 25}, {25, 18}}));
        }, 15, 15);
    case EditorCursor::Edit:
        return drawn([](QPainter &p) {
            p.drawPolygon(QPolygon({{0, 0}, {4, 10}, {22, 28}, {28, 22}, {10, 4}}));
            p.drawLine(0, 0, 6, 6);
        }, 0, 0);
    case EditorCursor::DivObject:
        return drawn([](QPainter &p) {
            p.drawEllipse(2, 16, 8, 8);
            p.drawEllipse(2, 4, 8, 8);
            p.drawLine(9, 10, 28, 26);
            p.drawLine(9, 18, 28, 6);
        }, 16, 16);
    case EditorCursor::SizeAll: return QCursor(Qt::SizeAllCursor);
    case EditorCursor::Default: break;
    }
    return QCursor(Qt::ArrowCursor);
}
