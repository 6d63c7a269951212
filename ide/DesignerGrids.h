// The form designer's property and event grids, on the inspector's second panel: the pages
// "Свойства" and "События" list the properties and the event of the control the designer
// selects, one row per name of its designer property table. Values are read from the
// table and written back as text; flags and the alignment are chosen from pick lists, and
// the ellipsis opens the font, list and picture editors or the handler chooser.
//
// The grids hold the table without owning it: the designer lets them go of a control
// before it destroys it. Whatever a grid's own event asks of them (writing a value and
// refilling, the dialogs of the ellipsis) runs once that event has returned, so a grid is
// never rebuilt under its open editor.
#pragma once

#include "ide/FileDialogs.h"
#include "platform/vcl/ValueListEditor.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QTabWidget;
class TKivDesignLib;

// One row of a grid: how the value of a name of the table shows and is edited.
struct DesignRow {
    QString key;
    QString value;
    vcl::ValueListEditor::EditStyle style = vcl::ValueListEditor::esSimple;
    QStringList pickList;
    bool readOnly = false;
};

// The row of `name`, none for a value no row shows (the hosted automation object).
std::optional<DesignRow> DesignRowOf(const TKivDesignLib &table, const std::string &name);

class TDesignerGrids : public QWidget {
public:
    explicit TDesignerGrids(QWidget *parent = nullptr);

    // Both grids show the table's names and values; none empties them. A value left in an
    // editor for the table shown before is written into that one first.
    void ShowDesignLib(TKivDesignLib *table);
    TKivDesignLib *CurrentDesignLib() const { return current_; }
    // The control of `table` is about to go: the grids empty themselves when they show it.
    void ReleaseDesignLib(TKivDesignLib *table);
    // A value still open in an editor, or left there and not yet written, goes into the
    // control shown now (a refused one is reported); the grids then show what it took.
    void FinishEditing();

    // Writes `value` (as typed) into the property or event `key`; a value the property
    // refuses is reported. Both grids show what the control took.
    void QFPropertyValidate(const QString &key, const QString &value);
    // The editor of the object on the current property row: font, list or picture.
    void QFPropertyEditButtonClick();
    // The handler chooser for the current event row.
    void QFEventsEditButtonClick();

    // Runs after every fill of the grids (the designer repaints its selection).
    std::function<void()> OnShown;
    // The picture editor's "Загрузить".
    FileDialogs fileDialogs;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    vcl::ValueListEditor *QFProperty = nullptr;
    vcl::ValueListEditor *QFEvents = nullptr;

private:
    vcl::ValueListEditor *grid(const QString &titleKey, const QString &titleValue, QWidget *page);
    void fill();
    // A value left in a grid's editor.
    void QFPropertyItemChanged(vcl::ValueListEditor *grid, int row);
    // Writes `value` into the shown control, or reports its refusal.
    void write(const QString &key, const QString &value);
    // Writes the value left in an editor and not yet written; false when there is none.
    bool writeTyped();
    // Another control is about to be shown: what was typed for this one goes into it.
    // False when nothing was.
    bool leaveControl();
    // Enter in a grid: the current row's value.
    void QFPropertyKeyPress(vcl::ValueListEditor *grid);
    // Runs `action` once the grid event under way has returned, when the grids still show
    // the same table then.
    void afterGridEvent(std::function<void()> action);
    // The message of a refused value.
    void refuse(const QString &key, const QString &value) const;

    TKivDesignLib *current_ = nullptr;
    // Counts the tables let go of, so that a late action never reaches a freed one.
    unsigned releases_ = 0;
    // A value left in an editor, written once the grid event under way has returned.
    struct TypedValue {
        QString key, value;
    };
    std::optional<TypedValue> typed_;
};
