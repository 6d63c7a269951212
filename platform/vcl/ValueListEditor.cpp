#include "platform/vcl/ValueListEditor.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace vcl {
namespace {

constexpr int kStyleRole = Qt::UserRole;
constexpr int kPickListRole = Qt::UserRole + 1;
constexpr int kReadOnlyRole = Qt::UserRole + 2;

// A text that shows from its start as far as it fits, elided at the right end, with the whole
// text as its tool tip.
class ElidedText : public QLabel {
public:
    explicit ElidedText(QWidget *parent) : QLabel(parent) { setTextInteractionFlags(Qt::NoTextInteraction); }
    void setWholeText(const QString &text)
    {
        whole_ = text;
        setToolTip(text);
        elide();
    }
    const QString &wholeText() const { return whole_; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(whole_, Qt::ElideRight, contentsRect().width())); }
    QString whole_;
};

// A value with the ellipsis button beside it: a line edit when it can be typed, the elided
// text when it cannot.
class EllipsisEditor : public QWidget {
public:
    EllipsisEditor(QWidget *parent, bool readOnly) : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        button = new QToolButton(this);
        button->setText(QStringLiteral("…"));
        button->setFocusPolicy(Qt::NoFocus);
        // As wide as a scroll bar, as the class library draws it, leaving the value the rest.
        button->setFixedWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2);
        if (readOnly) {
            shown_ = new ElidedText(this);
            shown_->setContentsMargins(2, 0, 2, 0);
            shown_->setAutoFillBackground(true);
            layout->addWidget(shown_, 1);
            setFocusPolicy(Qt::StrongFocus);
        } else {
            edit_ = new QLineEdit(this);
            layout->addWidget(edit_, 1);
            setFocusProxy(edit_);
        }
        layout->addWidget(button);
    }
    void setText(const QString &text)
    {
        if (edit_) edit_->setText(text);
        else shown_->setWholeText(text);
    }
    QString text() const { return edit_ ? edit_->text() : shown_->wholeText(); }

    QToolButton *button;

private:
    QLineEdit *edit_ = nullptr;
    ElidedText *shown_ = nullptr;
};

class ValueDelegate : public QStyledItemDelegate {
public:
    explicit ValueDelegate(ValueListEditor *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        const int row = index.row() + 1;
        switch (grid_->editStyle(row)) {
        case ValueListEditor::esEllipsis: {
            auto *editor = new EllipsisEditor(parent, grid_->readOnly(row));
            QObject::connect(editor->button, &QToolButton::clicked, grid_,
                             [grid = grid_, row] { emit grid->editButtonClicked(row); });
            return editor;
        }
        case ValueListEditor::esPickList: {
            auto *combo = new QComboBox(parent);
            combo->setEditable(!grid_->readOnly(row));
            combo->addItems(grid_->pickList(row));
            // A choice from a list that only chooses is the cell's value at once.
            if (!combo->isEditable())
                QObject::connect(combo, &QComboBox::activated, this,
                                 [this, combo] { emit const_cast<ValueDelegate *>(this)->commitData(combo); });
            return combo;
        }
        case ValueListEditor::esSimple:
            break;
        }
        auto *edit = new QLineEdit(parent);
        edit->setReadOnly(grid_->readOnly(row));
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *e = dynamic_cast<EllipsisEditor *>(editor)) e->setText(text);
        else if (auto *c = qobject_cast<QComboBox *>(editor)) {
            const int at = c->findText(text, Qt::MatchExactly);
            if (c->isEditable()) c->setEditText(text);
            else c->setCurrentIndex(at);
        } else if (auto *l = qobject_cast<QLineEdit *>(editor)) {
            l->setText(text);
            // A value that is only read shows from its start.
            if (l->isReadOnly()) l->setCursorPosition(0);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        QString text;
        if (auto *e = dynamic_cast<EllipsisEditor *>(editor)) text = e->text();
        else if (auto *c = qobject_cast<QComboBox *>(editor)) text = c->currentText();
        else if (auto *l = qobject_cast<QLineEdit *>(editor)) text = l->text();
        model->setData(index, text, Qt::EditRole);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto *editor = qobject_cast<QWidget *>(object);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                emit grid_->enterPressed();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    ValueListEditor *grid_;
};

} // namespace

ValueListEditor::ValueListEditor(QWidget *parent) : QTableWidget(0, 2, parent)
{
    setItemDelegateForColumn(1, new ValueDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    verticalHeader()->hide();
    // The value column takes what the key column leaves, however narrow the grid: a stretched
    // last section never shrinks below its first width and would push the grid past its edge.
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    setDefaultColWidth(100);
}

void ValueListEditor::setTitleCaptions(const QString &keyTitle, const QString &valueTitle)
{
    setHorizontalHeaderLabels({keyTitle, valueTitle});
}

void ValueListEditor::setDefaultColWidth(int width)
{
    setColumnWidth(0, width);
    horizontalHeader()->setDefaultSectionSize(width);
}

void ValueListEditor::clearRows()
{
    setRowCount(0);
}

int ValueListEditor::addRow(const QString &key, const QString &value)
{
    const int at = rowCount();
    insertRow(at);
    auto *keyItem = new QTableWidgetItem(key);
    keyItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(at, 0, keyItem);
    auto *valueItem = new QTableWidgetItem(value);
    valueItem->setToolTip(value); // the whole value, where the cell elides it
    valueItem->setData(kStyleRole, int(esSimple));
    setItem(at, 1, valueItem);
    return at + 1;
}

QTableWidgetItem *ValueListEditor::valueItem(int row) const
{
    return row >= 1 && row <= rowCount() ? item(row - 1, 1) : nullptr;
}

QString ValueListEditor::key(int row) const
{
    return row >= 1 && row <= rowCount() ? item(row - 1, 0)->text() : QString();
}

QString ValueListEditor::value(int row) const
{
    const QTableWidgetItem *it = valueItem(row);
    return it ? it->text() : QString();
}

void ValueListEditor::setValue(int row, const QString &value)
{
    if (QTableWidgetItem *it = valueItem(row)) {
        it->setText(value);
        it->setToolTip(value);
    }
}

int ValueListEditor::currentDataRow() const
{
    return currentRow() + 1;
}

void ValueListEditor::setCurrentDataRow(int row)
{
    setCurrentCell(row - 1, 1);
}

void ValueListEditor::setItemProps(int row, EditStyle style, const QStringList &pickList,
                                   bool readOnly)
{
    QTableWidgetItem *it = valueItem(row);
    if (!it) return;
    it->setData(kStyleRole, int(style));
    it->setData(kPickListRole, pickList);
    it->setData(kReadOnlyRole, readOnly);
}

ValueListEditor::EditStyle ValueListEditor::editStyle(int row) const
{
    const QTableWidgetItem *it = valueItem(row);
    return it ? EditStyle(it->data(kStyleRole).toInt()) : esSimple;
}

QStringList ValueListEditor::pickList(int row) const
{
    const QTableWidgetItem *it = valueItem(row);
    return it ? it->data(kPickListRole).toStringList() : QStringList();
}

bool ValueListEditor::readOnly(int row) const
{
    const QTableWidgetItem *it = valueItem(row);
    return it && it->data(kReadOnlyRole).toBool();
}

QWidget *ValueListEditor::openEditor(int row)
{
    QTableWidgetItem *it = valueItem(row);
    if (!it) return nullptr;
    setCurrentItem(it);
    if (state() != EditingState) editItem(it);
    // The open editor is the viewport's only visible child widget.
    for (QWidget *child : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden()) return child;
    return nullptr;
}

void ValueListEditor::commitOpenEditor()
{
    if (state() != EditingState) return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ValueListEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

} // namespace vcl
