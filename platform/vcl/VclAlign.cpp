/*
 * Lays out a parent's aligned children by cutting strips off its client area: Top, Bottom, Left
 * and Right take their edges of the rectangle still free, in that order, and Client gets the
 * remainder. The alignment sits in a dynamic property of the child. A watcher object owned by the
 * parent triggers later layouts and holds the flag that keeps a layout from re-entering itself.
 * The first layout creates that watcher, so until then a resize of the parent moves nothing.
 */
#include "platform/vcl/VclAlign.h"

#include <QEvent>
#include <QGroupBox>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace vcl {
namespace {

constexpr const char *kAlignProperty = "qp_vcl_align";

// Watches a parent with aligned children and realigns it.
class AlignWatcher : public QObject {
public:
    explicit AlignWatcher(QWidget *parent) : QObject(parent), parent_(parent)
    {
        parent->installEventFilter(this);
    }
    // Set while Realign moves the children; a request for the same parent arriving meanwhile is
    // dropped, not queued.
    bool busy = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent_) {
            switch (event->type()) {
            case QEvent::Resize:
            case QEvent::ChildRemoved:
            case QEvent::LayoutRequest:
                Realign(parent_, nullptr);
                break;
            default:
                break;
            }
        }
        // The event still goes on to the parent; the filter only listens.
        return false;
    }

private:
    QWidget *parent_;
};

// Finds the parent's watcher or makes it. Being a QObject child, it is freed with the parent.
AlignWatcher *watcherOf(QWidget *parent)
{
    for (QObject *child : parent->children())
        if (auto *w = dynamic_cast<AlignWatcher *>(child)) return w;
    return new AlignWatcher(parent);
}

} // namespace

TAlign Align(const QWidget *control)
{
    const QVariant v = control ? control->property(kAlignProperty) : QVariant();
    return v.isValid() ? TAlign(v.toInt()) : alNone;
}

void SetAlign(QWidget *control, int align)
{
    if (!control || align < alNone || align > alCustom) return;
    if (Align(control) == align) return;
    control->setProperty(kAlignProperty, align);
    if (control->parentWidget()) Realign(control->parentWidget(), control);
}

QRect AlignClientRect(const QWidget *parent)
{
    QRect r = parent->contentsRect();
    if (const auto *group = qobject_cast<const QGroupBox *>(parent)) {
        const int caption = group->fontMetrics().height();
        // With contents of 100 by 50 at 0,0 and a font height of 15, the children get 96 by 31 at
        // 2,17.
        r.adjust(2, caption + 2, -2, -2);
    }
    return r;
}

void Realign(QWidget *parent, const QWidget *first)
{
    if (!parent) return;
    AlignWatcher *watcher = watcherOf(parent);
    if (watcher->busy) return;
    watcher->busy = true;

    std::vector<QWidget *> byAlign[alCustom + 1];
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // isHidden() is true only for a child hidden itself, so a parent that is not shown yet can
        // already be laid out.
        if (!w || w->isWindow() || w->isHidden()) continue;
        const TAlign a = Align(w);
        if (a != alNone && a != alCustom) byAlign[a].push_back(w);
    }
    // By the edge the alignment stacks from; on a tie `first` goes first, then child order.
    auto sortBy = [first](std::vector<QWidget *> &list, auto key) {
        std::stable_sort(list.begin(), list.end(), [&](QWidget *a, QWidget *b) {
            if (key(a) != key(b)) return key(a) < key(b);
            return a == first && b != first;
        });
    };
    sortBy(byAlign[alTop], [](QWidget *w) { return w->y(); });
    // Negated so that the outermost edge sorts first: bottoms at 100 and 80 give -100 and -80, and
    // the control at 100 stays lowest. All sorting comes before the first move, which would change
    // the keys.
    sortBy(byAlign[alBottom], [](QWidget *w) { return -(w->y() + w->height()); });
    sortBy(byAlign[alLeft], [](QWidget *w) { return w->x(); });
    sortBy(byAlign[alRight], [](QWidget *w) { return -(w->x() + w->width()); });

    QRect rest = AlignClientRect(parent);
    for (QWidget *w : byAlign[alTop]) {
        w->setGeometry(rest.left(), rest.top(), std::max(rest.width(), 0), w->height());
        rest.setTop(rest.top() + w->height());
    }
    for (QWidget *w : byAlign[alBottom]) {
        // QRect's bottom() is the last row inside, hence the + 1: with rows 0 to 99 free, a
        // control 10 high goes to y 90 and leaves 0 to 89.
        w->setGeometry(rest.left(), rest.bottom() + 1 - w->height(), std::max(rest.width(), 0), w->height());
        rest.setBottom(rest.bottom() - w->height());
    }
    for (QWidget *w : byAlign[alLeft]) {
        w->setGeometry(rest.left(), rest.top(), w->width(), std::max(rest.height(), 0));
        rest.setLeft(rest.left() + w->width());
    }
    for (QWidget *w : byAlign[alRight]) {
        w->setGeometry(rest.right() + 1 - w->width(), rest.top(), w->width(), std::max(rest.height(), 0));
        rest.setRight(rest.right() - w->width());
    }
    // Several Client children all get the same rectangle and overlap.
    for (QWidget *w : byAlign[alClient])
        w->setGeometry(rest.left(), rest.top(), std::max(rest.width(), 0), std::max(rest.height(), 0));
    watcher->busy = false;
}

} // namespace vcl
