#include "ide/PaletteGlyphs.h"

#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/BitmapResources.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <string>

namespace {

constexpr int S = kPaletteGlyphSize;
const QColor kInk(0x20, 0x20, 0x20);
const QColor kFace(0xE4, 0xE4, 0xE4);
const QColor kField(Qt::white);
const QColor kShade(0x80, 0x80, 0x80);
const QColor kSelection(0x33, 0x66, 0xCC);

// A sunken white field, as edits and lists show.
void field(QPainter &p, const QRect &r)
{
    p.setPen(kShade);
    p.setBrush(kField);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// A raised button face.
void buttonFace(QPainter &p, const QRect &r)
{
    p.setPen(kShade);
    p.setBrush(kFace);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.setPen(Qt::white);
    p.drawLine(r.left() + 2, r.top() + 1, r.right() - 2, r.top() + 1);
}

// Lines of "text": short grey strokes.
void textLines(QPainter &p, int left, int top, const std::initializer_list<int> widths, int step)
{
    p.setPen(QPen(kInk, 1));
    int y = top;
    for (int w : widths) {
        p.drawLine(left, y, left + w, y);
        y += step;
    }
}

void drawLabel(QPainter &p)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRect(0, 0, S, S - 3), Qt::AlignCenter, QStringLiteral("A"));
    p.drawLine(4, S - 3, S - 5, S - 3);
}

void drawButton(QPainter &p)
{
    buttonFace(p, QRect(1, 4, S - 2, S - 8));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRect(1, 4, S - 2, S - 8), Qt::AlignCenter, QStringLiteral("OK"));
}

void drawComboBox(QPainter &p)
{
    field(p, QRect(1, 5, S - 2, 10));
    buttonFace(p, QRect(S - 9, 6, 7, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(QPolygon({QPoint(S - 8, 9), QPoint(S - 4, 9), QPoint(S - 6, 12)}));
    textLines(p, 3, 10, {7}, 0);
}

void drawGroupBox(QPainter &p)
{
    p.setPen(kShade);
    p.setBrush(Qt::NoBrush);
    p.drawLine(1, 5, 3, 5);
    p.drawLine(11, 5, S - 2, 5);
    p.drawLine(S - 2, 5, S - 2, S - 2);
    p.drawLine(S - 2, S - 2, 1, S - 2);
    p.drawLine(1, S - 2, 1, 5);
    textLines(p, 5, 5, {4}, 0);
    p.setPen(kSelection);
    p.drawRect(5, 10, 8, 4);
}

void drawCheckBox(QPainter &p)
{
    field(p, QRect(3, 3, 14, 14));
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygon({QPoint(6, 10), QPoint(9, 13), QPoint(14, 6)}));
}

void drawRadioButton(QPainter &p)
{
    p.setPen(kShade);
    p.setBrush(kField);
    p.drawEllipse(QRectF(3.5, 3.5, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QRectF(7, 7, 6, 6));
}

void drawEdit(QPainter &p)
{
    field(p, QRect(1, 5, S - 2, 10));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(8);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRect(3, 5, 12, 10), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ab"));
    p.drawLine(14, 7, 14, 12);
}

void drawMemo(QPainter &p)
{
    field(p, QRect(1, 1, S - 2, S - 2));
    textLines(p, 3, 4, {9, 11, 7, 10, 5}, 3);
    p.fillRect(QRect(S - 5, 2, 3, S - 4), kFace);
}

void drawListBox(QPainter &p)
{
    field(p, QRect(1, 1, S - 2, S - 2));
    p.fillRect(QRect(2, 6, S - 4, 4), kSelection);
    textLines(p, 4, 4, {9}, 0);
    p.setPen(Qt::white);
    p.drawLine(4, 8, 12, 8);
    textLines(p, 4, 12, {11, 7}, 3);
}

void drawActiveX(QPainter &p)
{
    // The colours of the host's design placeholder.
    p.setPen(kInk);
    p.setBrush(QColor(0xFF, 0x7F, 0x7F));
    p.drawRect(1, 3, S - 3, S - 7);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(1, 3, S - 2, S - 6), Qt::AlignCenter, QStringLiteral("AX"));
}

void drawSpeedButton(QPainter &p)
{
    buttonFace(p, QRect(1, 1, S - 2, S - 2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0xA0, 0x10));
    p.drawPolygon(QPolygon({QPoint(11, 3), QPoint(5, 11), QPoint(9, 11), QPoint(8, 17), QPoint(14, 8),
                            QPoint(10, 8)}));
}

void drawGrid(QPainter &p)
{
    field(p, QRect(1, 1, S - 2, S - 2));
    p.fillRect(QRect(2, 2, S - 4, 4), kFace);
    p.fillRect(QRect(2, 2, 5, S - 4), kFace);
    p.setPen(kShade);
    for (int x : {7, 12}) p.drawLine(x, 2, x, S - 3);
    for (int y : {6, 10, 14}) p.drawLine(2, y, S - 3, y);
}

void drawImage(QPainter &p)
{
    p.setPen(kShade);
    p.setBrush(QColor(0xA8, 0xD8, 0xF8));
    p.drawRect(1, 2, S - 3, S - 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF8, 0xD0, 0x20));
    p.drawEllipse(QRectF(11, 4, 5, 5));
    p.setBrush(QColor(0x40, 0x98, 0x40));
    QPainterPath hills;
    hills.moveTo(2, S - 3);
    hills.lineTo(7, 9);
    hills.lineTo(11, 13);
    hills.lineTo(14, 11);
    hills.lineTo(S - 2, S - 3);
    hills.closeSubpath();
    p.drawPath(hills);
}

struct Glyph {
    const char *name;
    void (*draw)(QPainter &);
};

// In palette order; the ActiveX host's glyph doubles as the ActiveX palette's fallback.
const std::array<Glyph, 13> kGlyphs = {{
    {"TQFLABEL", drawLabel},
    {"TQFBUTTON", drawButton},
    {"TQFCOMBOBOX", drawComboBox},
    {"TQFGROUPBOX", drawGroupBox},
    {"TQFCHECKBOX", drawCheckBox},
    {"TQFRADIOBUTTON", drawRadioButton},
    {"TQFEDIT", drawEdit},
    {"TQFMEMO", drawMemo},
    {"TQFLISTBOX", drawListBox},
    {"TQFACTIVEX", drawActiveX},
    {"TQFSPEEDBUTTON", drawSpeedButton},
    {"TQFGRID", drawGrid},
    {"TQFIMAGE", drawImage},
}};

} // namespace

QPixmap PaletteGlyph(std::string_view resourceName)
{
    const std::string wanted = cp1251::toUpper(std::string(resourceName));
    for (const Glyph &glyph : kGlyphs) {
        if (wanted != glyph.name) continue;
        QImage image(S, S, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        glyph.draw(painter);
        painter.end();
        return QPixmap::fromImage(image);
    }
    return {};
}

QPixmap ActiveXGlyph(const registry::Registry &classes, const std::string &classId)
{
    const std::string value =
        classes.readValue(registry::Hive::ClassesRoot, "CLSID\\" + classId + "\\ToolboxBitmap32", "").value_or("");
    const QImage bitmap = vcl::LoadToolboxBitmap(value);
    return bitmap.isNull() ? PaletteGlyph("TQFACTIVEX") : QPixmap::fromImage(bitmap);
}
