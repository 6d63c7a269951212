#include "platform/vcl/ScrollThumbs.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace vcl {

namespace {

class SolidScrollThumbStyle : public QProxyStyle
{
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The arrows as the style draws them; the track and the thumb here.
        QStyleOptionSlider arrows(*bar);
        arrows.subControls &= SC_ScrollBarAddLine | SC_ScrollBarSubLine;
        QProxyStyle::drawComplexControl(control, &arrows, painter, widget);

        const QPalette &palette = bar->palette;
        painter->save();
        painter->fillRect(subControlRect(control, bar, SC_ScrollBarGroove, widget), palette.base());
        if (bar->minimum < bar->maximum && (bar->subControls & SC_ScrollBarSlider)) {
            const bool onThumb = bar->activeSubControls & SC_ScrollBarSlider;
            const bool pressed = onThumb && (bar->state & State_Sunken);
            const bool hovered = onThumb && (bar->state & State_MouseOver);
            const QColor fill = !(bar->state & State_Enabled) ? palette.color(QPalette::Midlight)
                                : pressed                      ? palette.color(QPalette::Dark)
                                : hovered                      ? palette.color(QPalette::Mid).darker(110)
                                                               : palette.color(QPalette::Mid);
            const QRect thumb = subControlRect(control, bar, SC_ScrollBarSlider, widget);
            painter->setPen(palette.color(QPalette::Dark));
            painter->setBrush(fill);
            painter->drawRect(thumb.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }
};

QStyle *solidScrollThumbStyle()
{
    // One for the program, owned by the application so that it outlives every bar using it.
    static QPointer<SolidScrollThumbStyle> style;
    if (!style) {
        style = new SolidScrollThumbStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

void UseSolidScrollThumb(QScrollBar &bar)
{
    bar.setStyle(solidScrollThumbStyle());
}

void UseSolidScrollThumbs(QAbstractScrollArea &area)
{
    UseSolidScrollThumb(*area.verticalScrollBar());
    UseSolidScrollThumb(*area.horizontalScrollBar());
}

} // namespace vcl
