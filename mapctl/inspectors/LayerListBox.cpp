#include "mapctl/inspectors/LayerListBox.h"

#include "platform/gdi/ImageDc.h"
#include "platform/vcl/VclColor.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kItemHeight = 20;
constexpr int kMarkRole = Qt::UserRole;
constexpr int kTextRole = Qt::UserRole + 1;

COLORREF colorOf(const QColor &c)
{
    return COLORREF(c.red()) | COLORREF(c.green()) << 8 | COLORREF(c.blue()) << 16;
}

class LayerItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), kItemHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (option.rect.isEmpty()) return;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &palette = option.palette;
        const COLORREF back = selected ? colorOf(palette.color(QPalette::Highlight))
                                       : vcl::ColorToRGB(vcl::clBtnFace);
        const COLORREF text = colorOf(
            palette.color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
        QImage image(option.rect.size(), QImage::Format_RGB32);
        gdi::ImageDc dc(image);
        const QByteArray bytes = index.data(kTextRole).toByteArray();
        paintLayerItem(dc, {0, 0, image.width(), image.height()},
                       std::string_view(bytes.constData(), bytes.size()),
                       LayerMark(index.data(kMarkRole).toInt()), back, text);
        painter->drawImage(option.rect.topLeft(), image);
    }
};

} // namespace

LayerListBox::LayerListBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new LayerItemDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette p = palette();
    p.setColor(QPalette::Base, vcl::ToQColor(vcl::clBtnFace));
    setPalette(p);
}

void LayerListBox::addLayer(const std::string &text, LayerMark mark)
{
    auto *item = new QListWidgetItem(this);
    item->setData(kTextRole, QByteArray(text.data(), qsizetype(text.size())));
    item->setData(kMarkRole, int(mark));
}

LayerMark LayerListBox::markAt(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? LayerMark(it->data(kMarkRole).toInt()) : LayerMark::None;
}

std::string LayerListBox::textAt(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? it->data(kTextRole).toByteArray().toStdString() : std::string();
}

void LayerListBox::keyPressEvent(QKeyEvent *event)
{
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before) emit rowClicked();
}

void LayerListBox::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, and presses below the last row, leave the chosen row as it is.
    choosing_ = event->button() == Qt::LeftButton && itemAt(event->position().toPoint());
    if (choosing_) QListWidget::mousePressEvent(event);
    else event->accept();
}

void LayerListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (choosing_) QListWidget::mouseMoveEvent(event);
}

void LayerListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !choosing_) return;
    choosing_ = false;
    QListWidget::mouseReleaseEvent(event);
    // A press dragged off the rows chose the row it left them on, which stays highlighted.
    if (QListWidgetItem *chosen = currentItem()) {
        chosen->setSelected(true);
        emit rowClicked();
    }
}

void LayerListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    QListWidget::mouseDoubleClickEvent(event);
    emit rowDoubleClicked();
}

void LayerListBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (menu_) menu_->exec(event->globalPos());
}
