#include "TextFit.h"

#include "platform/vcl/ValueListEditor.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <optional>

namespace walk {

namespace {

// The style options Qt's widgets draw with are made by protected members; a member pointer
// taken inside a subclass reaches them.
struct PushButtonOption : QPushButton {
    static QStyleOptionButton of(const QPushButton &b)
    {
        QStyleOptionButton o;
        (b.*(&PushButtonOption::initStyleOption))(&o);
        return o;
    }
};
struct CheckBoxOption : QCheckBox {
    static QStyleOptionButton of(const QCheckBox &b)
    {
        QStyleOptionButton o;
        (b.*(&CheckBoxOption::initStyleOption))(&o);
        return o;
    }
};
struct RadioButtonOption : QRadioButton {
    static QStyleOptionButton of(const QRadioButton &b)
    {
        QStyleOptionButton o;
        (b.*(&RadioButtonOption::initStyleOption))(&o);
        return o;
    }
};
struct GroupBoxOption : QGroupBox {
    static QStyleOptionGroupBox of(const QGroupBox &b)
    {
        QStyleOptionGroupBox o;
        (b.*(&GroupBoxOption::initStyleOption))(&o);
        return o;
    }
};
struct TabOption : QTabBar {
    static QStyleOptionTab of(const QTabBar &b, int i)
    {
        QStyleOptionTab o;
        (b.*(&TabOption::initStyleOption))(&o, i);
        return o;
    }
};
struct ItemOption : QAbstractItemView {
    static QStyleOptionViewItem of(const QAbstractItemView &v)
    {
        QStyleOptionViewItem o;
        (v.*(&ItemOption::initViewItemOption))(&o);
        return o;
    }
};

// One text of a widget: what it needs, the room the style gives it and where it is drawn
// (widget coordinates).
struct TextBox {
    QString text;
    QSize need;
    QRect room;
    QRect drawn;
    QRect ink; // what the glyphs cover, where that is known; else where the text is drawn
};

TextBox aligned(const QWidget &w, const QString &text, QSize need, QRect room, Qt::Alignment alignment)
{
    const QRect drawn = QStyle::alignedRect(w.layoutDirection(), alignment, need, room);
    return {text, need, room, drawn, drawn};
}

// A single line's glyphs, from its baseline in `drawn`: a large face's empty leading may
// lie over the text above it.
QRect inkOf(const QFontMetrics &fm, const QString &line, const QRect &drawn)
{
    const QRect glyphs = fm.tightBoundingRect(line.trimmed());
    return glyphs.translated(drawn.left(), drawn.top() + fm.ascent());
}

// The advance of each line and the lines' height, as the widgets lay out plain text; with
// `mnemonic` an "&" marks the shortcut and "&&" shows one "&".
QSize textSize(const QFontMetrics &fm, QString text, bool mnemonic = true)
{
    if (mnemonic) {
        static const QRegularExpression marker(QStringLiteral("&(.)"));
        text.replace(marker, QStringLiteral("\\1"));
    }
    const QStringList lines = text.split(u'\n');
    int width = 0;
    for (const QString &line : lines) width = std::max(width, fm.horizontalAdvance(line));
    return QSize(width, int(lines.size()) * fm.height());
}

std::optional<TextBox> labelText(const QLabel &l)
{
    if (l.text().isEmpty()) return std::nullopt;
    const int margin = l.margin();
    QRect room = l.contentsRect().adjusted(margin, margin, -margin, -margin);
    if (l.indent() > 0) {
        if (l.alignment() & Qt::AlignLeft) room.setLeft(room.left() + l.indent());
        if (l.alignment() & Qt::AlignRight) room.setRight(room.right() - l.indent());
    }
    const bool rich = l.textFormat() == Qt::RichText
                      || (l.textFormat() == Qt::AutoText && Qt::mightBeRichText(l.text()));
    QSize need;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(l.font());
        doc.setDocumentMargin(0);
        doc.setHtml(l.text());
        if (l.wordWrap()) {
            doc.setTextWidth(room.width());
            need = QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
        } else {
            need = doc.size().toSize();
        }
    } else if (l.wordWrap()) {
        need = l.fontMetrics()
                   .boundingRect(QRect(0, 0, std::max(room.width(), 1), 1 << 20),
                                 Qt::TextWordWrap | (l.buddy() ? Qt::TextShowMnemonic : 0), l.text())
                   .size();
    } else {
        need = textSize(l.fontMetrics(), l.text(), l.buddy() != nullptr);
        if (!l.text().contains(u'\n')) {
            TextBox box = aligned(l, l.text(), need, room, l.alignment());
            box.ink = inkOf(l.fontMetrics(), l.text(), box.drawn);
            return box;
        }
    }
    return aligned(l, l.text(), need, room, l.alignment());
}

std::optional<TextBox> pushButtonText(const QPushButton &b)
{
    if (b.text().isEmpty()) return std::nullopt;
    const QStyleOptionButton o = PushButtonOption::of(b);
    QRect room = b.style()->subElementRect(QStyle::SE_PushButtonContents, &o, &b);
    if (!b.icon().isNull()) room.setLeft(room.left() + b.iconSize().width() + 4);
    if (b.menu()) room.setRight(room.right() - b.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &o, &b));
    return aligned(b, b.text(), textSize(b.fontMetrics(), b.text()), room, Qt::AlignCenter);
}

std::optional<TextBox> indicatorButtonText(const QAbstractButton &b, const QStyleOptionButton &o,
                                           QStyle::SubElement contents)
{
    if (b.text().isEmpty()) return std::nullopt;
    QRect room = b.style()->subElementRect(contents, &o, &b);
    if (!b.icon().isNull()) room.setLeft(room.left() + b.iconSize().width() + 4);
    return aligned(b, b.text(), textSize(b.fontMetrics(), b.text()), room, Qt::AlignLeft | Qt::AlignVCenter);
}

std::optional<TextBox> toolButtonText(const QToolButton &b)
{
    if (b.text().isEmpty() || b.toolButtonStyle() != Qt::ToolButtonTextOnly) return std::nullopt;
    const int frame = b.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &b);
    const QRect room = b.rect().adjusted(frame, frame, -frame, -frame);
    return aligned(b, b.text(), textSize(b.fontMetrics(), b.text()), room, Qt::AlignCenter);
}

std::optional<TextBox> groupBoxTitle(const QGroupBox &g)
{
    if (g.title().isEmpty()) return std::nullopt;
    const QStyleOptionGroupBox o = GroupBoxOption::of(g);
    // The style sizes the title's rectangle to the title in the face it draws it with.
    QRect title = g.style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, &g);
    if (g.isCheckable())
        title = title.united(g.style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxCheckBox, &g));
    return TextBox{g.title(), title.size(), g.rect(), title, title};
}

std::optional<TextBox> textOf(const QWidget &w)
{
    if (auto *l = qobject_cast<const QLabel *>(&w)) return labelText(*l);
    if (auto *b = qobject_cast<const QPushButton *>(&w)) return pushButtonText(*b);
    if (auto *b = qobject_cast<const QCheckBox *>(&w))
        return indicatorButtonText(*b, CheckBoxOption::of(*b), QStyle::SE_CheckBoxContents);
    if (auto *b = qobject_cast<const QRadioButton *>(&w))
        return indicatorButtonText(*b, RadioButtonOption::of(*b), QStyle::SE_RadioButtonContents);
    if (auto *b = qobject_cast<const QToolButton *>(&w)) return toolButtonText(*b);
    if (auto *g = qobject_cast<const QGroupBox *>(&w)) return groupBoxTitle(*g);
    return std::nullopt;
}

QString sizeText(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

QString describe(const QWidget &w, const QWidget &window)
{
    QString name = QString::fromLatin1(w.metaObject()->className());
    if (!w.objectName().isEmpty()) name += u' ' + w.objectName();
    for (const QWidget *up = w.parentWidget(); up && up != &window; up = up->parentWidget())
        if (!up->objectName().isEmpty()) return name + QStringLiteral(" in ") + up->objectName();
    return name;
}

// A widget whose content scrolls: what lies in its viewport is meant to be scrolled to.
bool insideScrolledViewport(const QWidget &w, const QWidget &window)
{
    for (const QWidget *up = w.parentWidget(); up && up != &window; up = up->parentWidget())
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget()))
            if (area->viewport() == up) return true;
    return false;
}

// Controls a text must not run under; a picture may lie under a text.
bool isControl(const QWidget &w)
{
    return qobject_cast<const QLineEdit *>(&w) || qobject_cast<const QComboBox *>(&w)
           || qobject_cast<const QAbstractSpinBox *>(&w) || qobject_cast<const QAbstractButton *>(&w)
           || (qobject_cast<const QLabel *>(&w) && !static_cast<const QLabel &>(w).text().isEmpty())
           || qobject_cast<const QAbstractItemView *>(&w)
           || qobject_cast<const QTextEdit *>(&w) || qobject_cast<const QPlainTextEdit *>(&w);
}

class Walker {
public:
    explicit Walker(QWidget &window) : window_(window) {}

    void walk(QWidget &root)
    {
        const QList<QWidget *> all = root.findChildren<QWidget *>();
        for (QWidget *w : all)
            if (w->isVisibleTo(&window_) && !w->isWindow() && w->window() == &window_) check(*w);
        // The pages behind the current one of every tab widget, in turn.
        for (QWidget *w : all) {
            auto *tabs = qobject_cast<QTabWidget *>(w);
            if (!tabs || !tabs->isVisibleTo(&window_) || visited_.contains(tabs)) continue;
            visited_.insert(tabs);
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == current || !tabs->isTabVisible(i)) continue;
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                walk(*tabs->widget(i));
            }
            tabs->setCurrentIndex(current);
            QApplication::processEvents();
        }
    }

    std::vector<CutText> cuts;

private:
    void report(const QWidget &w, const QString &text, const QString &why)
    {
        const QString key = describe(w, window_) + u'\n' + text + u'\n' + why;
        if (reported_.contains(key)) return;
        reported_.insert(key);
        cuts.push_back({describe(w, window_), text, why});
    }

    void check(QWidget &w)
    {
        if (insideScrolledViewport(w, window_)) return;
        if (auto *bar = qobject_cast<QTabBar *>(&w)) checkTabs(*bar);
        if (auto *view = qobject_cast<QAbstractItemView *>(&w)) checkItems(*view);
        const std::optional<TextBox> box = textOf(w);
        if (!box || box->text.trimmed().isEmpty()) return; // blank lines show nothing to cut
        checkBox(w, *box);
        checkSiblings(w, box->ink.intersected(box->room), box->text);
    }

    void checkBox(const QWidget &w, const TextBox &box)
    {
        if (box.need.width() > box.room.width() || box.need.height() > box.room.height())
            report(w, box.text,
                   QStringLiteral("needs %1, has %2").arg(sizeText(box.need), sizeText(box.room.size())));
        checkAncestors(w, box.drawn.intersected(box.room), box.text);
    }

    // The containers clip what lies outside them.
    void checkAncestors(const QWidget &w, const QRect &drawn, const QString &text)
    {
        QRect r = drawn;
        for (const QWidget *up = &w; up != &window_ && up->parentWidget(); up = up->parentWidget()) {
            r.translate(up->pos());
            const QRect inside = up->parentWidget()->rect();
            if (!inside.contains(r)) {
                report(w, text, QStringLiteral("runs out of %1 (%2,%3 %4 in %5)")
                                    .arg(describe(*up->parentWidget(), window_))
                                    .arg(r.x()).arg(r.y()).arg(sizeText(r.size()), sizeText(inside.size())));
                return;
            }
        }
    }

    void checkSiblings(const QWidget &w, const QRect &drawn, const QString &text)
    {
        const QWidget *parent = w.parentWidget();
        if (!parent) return;
        const QRect mine = drawn.translated(w.pos());
        for (QObject *o : parent->children()) {
            auto *other = qobject_cast<QWidget *>(o);
            if (!other || other == &w || other->isWindow() || !other->isVisibleTo(&window_) || !isControl(*other))
                continue;
            QRect theirs = other->geometry();
            if (const std::optional<TextBox> box = textOf(*other))
                theirs = box->ink.intersected(box->room).translated(other->pos());
            // Glyphs that share no more than one pixel's row or column only touch.
            const QRect shared = theirs.intersected(mine);
            if (shared.width() > 1 && shared.height() > 1)
                report(w, text, QStringLiteral("runs under %1 (%2,%3 %4 and %5,%6 %7)")
                                    .arg(describe(*other, window_))
                                    .arg(mine.x()).arg(mine.y()).arg(sizeText(mine.size()))
                                    .arg(theirs.x()).arg(theirs.y()).arg(sizeText(theirs.size())));
        }
    }

    void checkTabs(QTabBar &bar)
    {
        for (int i = 0; i < bar.count(); ++i) {
            if (!bar.isTabVisible(i)) continue;
            const QString text = bar.tabText(i);
            const QStyleOptionTab o = TabOption::of(bar, i);
            const QRect room = bar.style()->subElementRect(QStyle::SE_TabBarTabText, &o, &bar);
            const QSize need = textSize(bar.fontMetrics(), text);
            if (need.width() > room.width())
                report(bar, text, QStringLiteral("tab needs %1, has %2").arg(sizeText(need), sizeText(room.size())));
            if (!bar.rect().contains(bar.tabRect(i)))
                report(bar, text, QStringLiteral("tab lies outside its bar"));
            else
                checkAncestors(bar, bar.tabRect(i), text);
        }
    }

    // Rows whose text is wider than the view (lists and trees) or than their cell (tables).
    void checkItems(QAbstractItemView &view)
    {
        QAbstractItemModel *model = view.model();
        if (!model) return;
        const bool cells = !qobject_cast<QListView *>(&view) && model->columnCount() > 1;
        // A name/value grid's values are the user's, shown with an ellipsis where they are
        // longer than their column, as grids show them; its names are the program's own.
        const int columns = qobject_cast<vcl::ValueListEditor *>(&view) ? 1 : model->columnCount();
        const QStyleOptionViewItem base = ItemOption::of(view);
        const int width = view.viewport()->width();
        std::vector<QModelIndex> parents{QModelIndex()};
        int seen = 0;
        while (!parents.empty() && seen < 500) {
            const QModelIndex parent = parents.back();
            parents.pop_back();
            for (int row = 0; row < model->rowCount(parent) && seen < 500; ++row, ++seen) {
                for (int column = 0; column < std::min(columns, model->columnCount(parent)); ++column) {
                    const QModelIndex index = model->index(row, column, parent);
                    const QRect rect = view.visualRect(index);
                    if (rect.isEmpty() || !view.viewport()->rect().intersects(rect)) continue;
                    if (column == 0 && model->hasChildren(index)) parents.push_back(index);
                    const QString text = index.data(Qt::DisplayRole).toString();
                    if (text.isEmpty()) continue;
                    QStyleOptionViewItem option = base;
                    option.rect = rect;
                    const int need = view.itemDelegateForIndex(index)->sizeHint(option, index).width();
                    const int room = cells ? rect.width() : width - rect.left();
                    if (need > room)
                        report(view, text, QStringLiteral("row needs %1 px, has %2").arg(need).arg(room));
                }
            }
        }
    }

    QWidget &window_;
    QSet<QString> reported_;
    QSet<QWidget *> visited_;
};

} // namespace

std::vector<CutText> CutTexts(QWidget &window)
{
    Walker walker(window);
    walker.walk(window);
    return walker.cuts;
}

QString CutTitle(const QWidget &window)
{
    // The room a title bar gives the window's icon and each of its three buttons, and its
    // margins and the gaps round the title.
    constexpr int kTitleButton = 20;
    constexpr int kTitleMargins = 24;
    if (window.windowTitle().isEmpty() || (window.windowFlags() & Qt::FramelessWindowHint)) return {};
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + kTitleMargins + 4 * kTitleButton;
    const int width = window.frameGeometry().width();
    if (need <= width) return {};
    return QStringLiteral("the title needs %1 px, the frame is %2").arg(need).arg(width);
}

QString OutsideArea(const QWidget &window, const QRect &area)
{
    const QRect frame = window.frameGeometry();
    if (area.contains(frame)) return {};
    return QStringLiteral("frame %1,%2 %3 outside %4,%5 %6")
        .arg(frame.x()).arg(frame.y()).arg(sizeText(frame.size()))
        .arg(area.x()).arg(area.y()).arg(sizeText(area.size()));
}

} // namespace walk
