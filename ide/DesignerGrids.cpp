#include "ide/DesignerGrids.h"

#include "dialogs/TKivDialogs.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapScriptData.h"
#include "ide/Environment.h"
#include "ide/HandlerChooser.h"
#include "ide/ObjectValueEditors.h"
#include "ide/UMapForm.h"
#include "ide/UQuillpad.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/FontDialog.h"
#include "scriptbase/TKivDesignLib.h"
#include "scriptbase/TQFGrid.h"
#include "scriptbase/VariantHelpers.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using vcl::ValueListEditor;

namespace {

std::string cp(const char *utf8) { return cp1251::fromUtf8(utf8); }

const TKivDialogs *dialogService()
{
    const TQuillpad *main = Environment::instance().main;
    return main ? &main->dialogs() : nullptr;
}

// A number is typed as a whole decimal number; anything else would be read as 0.
bool fitsTheValue(const TKivDesignLib &table, const std::string &name, const QString &value)
{
    if (value.contains(u'"')) return false; // the form text could not hold it
    const DesignValue current(table, name);
    if (current.v.vt != VT_I4) return true;
    bool number = false;
    value.trimmed().toInt(&number, 10);
    return number;
}

// A grid keeps only the cells its store holds: a count typed beyond that is cut to the
// largest that fits beside the other count.
QString fittedGridCount(const TKivDesignLib &table, const std::string &name, const QString &value)
{
    DesignProp prop{};
    if (!table.control() || !table.propertyOf(name, prop) || (prop != DesignProp::ColCount && prop != DesignProp::RowCount))
        return value;
    bool number = false;
    const int count = value.trimmed().toInt(&number, 10);
    const DesignProp other = prop == DesignProp::ColCount ? DesignProp::RowCount : DesignProp::ColCount;
    const int largest = TQFGrid::LargestCount(table.control()->numberValue(other));
    return number && count > largest ? QString::number(largest) : value;
}

// 0, or 1 when the control refused the text.
int writeText(TKivDesignLib &table, const std::string &name, const std::string &text)
{
    VARIANT value;
    VariantFromString(&value, text);
    const int refused = table.SetPropertyValue(name, value);
    VariantRelease(&value);
    return refused;
}

} // namespace

std::optional<DesignRow> DesignRowOf(const TKivDesignLib &table, const std::string &name)
{
    const DesignValue value(table, name);
    DesignRow row;
    row.key = cp1251::toQString(name);
    row.value = cp1251::toQString(VariantDisplayText(value.v));
    switch (value.v.vt) {
    case VT_I4:
    case VT_BSTR:
        if (name.starts_with("on")) {
            row.style = ValueListEditor::esEllipsis;
            row.readOnly = true;
        }
        break;
    case VT_BOOL:
        row.style = ValueListEditor::esPickList;
        row.pickList = {QStringLiteral("false"), QStringLiteral("true")};
        row.readOnly = true;
        break;
    case kVtObject:
        row.style = ValueListEditor::esEllipsis;
        row.readOnly = true;
        break;
    case kVtAlign: {
        for (const std::string &align : ListLines(table.PropertyValueList(name)))
            row.pickList << cp1251::toQString(align);
        row.value = value.v.lVal >= 0 && value.v.lVal < row.pickList.size() ? row.pickList[value.v.lVal] : QString();
        row.style = ValueListEditor::esPickList;
        row.readOnly = true;
        break;
    }
    default:
        return std::nullopt;
    }
    return row;
}

TDesignerGrids::TDesignerGrids(QWidget *parent) : QWidget(parent), fileDialogs(FileDialogs::standard(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Свойства"));
    PageControl1->addTab(TabSheet2, QStringLiteral("События"));
    QFProperty = grid(QStringLiteral("Свойство"), QStringLiteral("Значение"), TabSheet1);
    QFEvents = grid(QStringLiteral("Событие"), QStringLiteral("Обработчик"), TabSheet2);
    // The one event name is short: the handler's name gets the room it leaves.
    QFEvents->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(QFProperty, &ValueListEditor::editButtonClicked, this,
            [this] { afterGridEvent([this] { QFPropertyEditButtonClick(); }); });
    connect(QFEvents, &ValueListEditor::editButtonClicked, this,
            [this] { afterGridEvent([this] { QFEventsEditButtonClick(); }); });
}

ValueListEditor *TDesignerGrids::grid(const QString &titleKey, const QString &titleValue, QWidget *page)
{
    auto *grid = new ValueListEditor(page);
    grid->setTitleCaptions(titleKey, titleValue);
    // Both columns share the narrow panel, in rows as tight as the text.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    connect(grid, &QTableWidget::itemChanged, this, [this, grid](QTableWidgetItem *item) {
        if (item->column() == 1) QFPropertyItemChanged(grid, item->row() + 1);
    });
    connect(grid, &ValueListEditor::enterPressed, this, [this, grid] { QFPropertyKeyPress(grid); });
    return grid;
}

void TDesignerGrids::ShowDesignLib(TKivDesignLib *table)
{
    if (table != current_) leaveControl();
    current_ = table;
    fill();
}

bool TDesignerGrids::leaveControl()
{
    if (!current_) return false;
    QFProperty->commitOpenEditor();
    QFEvents->commitOpenEditor();
    return writeTyped();
}

void TDesignerGrids::FinishEditing()
{
    if (leaveControl()) fill();
}

void TDesignerGrids::ReleaseDesignLib(TKivDesignLib *table)
{
    if (!table || table != current_) return;
    ++releases_;
    // The control is going: nothing typed for it is written any more.
    typed_.reset();
    current_ = nullptr;
    fill();
}

void TDesignerGrids::fill()
{
    const int propertyRow = QFProperty->currentDataRow(), eventRow = QFEvents->currentDataRow();
    {
        const QSignalBlocker properties(QFProperty), events(QFEvents);
        QFProperty->clearRows();
        QFEvents->clearRows();
        if (current_) {
            const int firstEvent = current_->NameCount() - current_->EventCount();
            for (int i = 0; i < current_->NameCount(); ++i) {
                const std::optional<DesignRow> row = DesignRowOf(*current_, current_->NameAt(i));
                if (!row) continue;
                ValueListEditor *grid = i < firstEvent ? QFProperty : QFEvents;
                const int at = grid->addRow(row->key, row->value);
                grid->setItemProps(at, row->style, row->pickList, row->readOnly);
            }
        }
        // The same rows stay current, so that Enter goes on where it was.
        if (propertyRow >= 1 && propertyRow <= QFProperty->dataRowCount()) QFProperty->setCurrentDataRow(propertyRow);
        if (eventRow >= 1 && eventRow <= QFEvents->dataRowCount()) QFEvents->setCurrentDataRow(eventRow);
    }
    if (OnShown) OnShown();
}

void TDesignerGrids::afterGridEvent(std::function<void()> action)
{
    if (!current_) return;
    QTimer::singleShot(0, this, [this, table = current_, releases = releases_, action = std::move(action)] {
        // A control let go of in the meantime may be gone, and its address reused.
        if (table == current_ && releases == releases_) action();
    });
}

void TDesignerGrids::QFPropertyItemChanged(ValueListEditor *grid, int row)
{
    typed_ = TypedValue{grid->key(row), grid->value(row)};
    afterGridEvent([this] {
        if (writeTyped()) fill();
    });
}

void TDesignerGrids::QFPropertyKeyPress(ValueListEditor *grid)
{
    // Enter in an editor has just left its value, which is being written.
    if (typed_) return;
    const int row = grid->currentDataRow();
    QFPropertyItemChanged(grid, row);
}

bool TDesignerGrids::writeTyped()
{
    if (!typed_) return false;
    const TypedValue typed = *std::exchange(typed_, std::nullopt);
    write(typed.key, typed.value);
    return true;
}

void TDesignerGrids::QFPropertyValidate(const QString &key, const QString &value)
{
    write(key, value);
    fill();
}

void TDesignerGrids::write(const QString &key, const QString &value)
{
    if (!current_ || key.isEmpty()) return;
    const std::string name = cp1251::fromQString(key);
    if (!fitsTheValue(*current_, name, value)
        || writeText(*current_, name, cp1251::fromQString(fittedGridCount(*current_, name, value))) != 0)
        refuse(key, value);
}

void TDesignerGrids::refuse(const QString &key, const QString &value) const
{
    if (const TKivDialogs *dialogs = dialogService())
        dialogs->MsgBox(cp("Ошибка"),
                        cp("Значение ") + cp1251::fromQString(value) + cp(" не является допустимым для свойства ")
                            + cp1251::fromQString(key),
                        "ICONWARNING");
}

void TDesignerGrids::QFPropertyEditButtonClick()
{
    if (!current_) return;
    const QString key = QFProperty->key(QFProperty->currentDataRow());
    const std::string name = cp1251::fromQString(key);
    const DesignValue value(*current_, name);
    DesignProp prop{};
    if (value.v.vt != kVtObject || !value.v.byref || !current_->propertyOf(name, prop)) return;
    switch (prop) {
    case DesignProp::Font: {
        vcl::FontDialog dialog(this);
        dialog.Execute(*static_cast<TFont *>(value.v.byref));
        break;
    }
    case DesignProp::Items: {
        TListEditor editor(*static_cast<TStrings *>(value.v.byref), this);
        editor.exec();
        break;
    }
    case DesignProp::Glyph:
    case DesignProp::Bitmap: {
        PictureEditing editing;
        editing.chooseFile = [this] {
            return fileDialogs.openFileName ? fileDialogs.openFileName(QStringLiteral("Bitmaps (*.bmp)|*.bmp"))
                                            : QString();
        };
        editing.loadFailed = [this, key](const QString &path) { refuse(key, path); };
        EditBitmap(*static_cast<TBitmap *>(value.v.byref), editing, this);
        break;
    }
    default: // the grid's cell store has no editor here
        break;
    }
}

void TDesignerGrids::QFEventsEditButtonClick()
{
    const TKivDialogs *dialogs = dialogService();
    const TMapWin *editor = Environment::instance().editor;
    if (!current_ || !dialogs || !editor) return;
    const int row = QFEvents->currentDataRow();
    const QString key = QFEvents->key(row);
    std::optional<std::string> handler;
    if (row >= 1) handler = cp1251::fromQString(QFEvents->value(row));
    handler = handlerchooser::Choose(*dialogs, *editor->document()->scriptData()->Functions(), handler);
    if (!handler) return;
    if (row >= 1 && current_) {
        writeText(*current_, cp1251::fromQString(key), *handler);
        fill();
    }
    Environment::instance().objects().FillFunctionList();
}
