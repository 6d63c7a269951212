#include "platform/vcl/PageControl.h"

#include "platform/vcl/NarrowFace.h"

#include <QProxyStyle>
#include <QTabBar>

namespace vcl {

namespace {

// The tab space the class library leaves round a caption; the style measures and draws
// every tab with it, so captions are laid out and painted in the same narrower rectangle.
class CompactTabStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabHSpace) return 10;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

PageControl::PageControl(QWidget *parent) : QTabWidget(parent)
{
    QTabBar *tabs = tabBar();
    auto *style = new CompactTabStyle;
    style->setParent(tabs);
    tabs->setStyle(style);
    UseNarrowFace(*tabs);
    tabs->setElideMode(Qt::ElideNone);
    tabs->setExpanding(false);
    setUsesScrollButtons(false);
}

} // namespace vcl
