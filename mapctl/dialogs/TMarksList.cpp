/*
 * Shows a mark library as a grid of pictures, lets the user pick a mark and edits the library from
 * a popup menu. Execute holds the library for the length of the modal loop and returns the index
 * chosen with Ok, or -1. Grid cells and library indices are converted by currentIndex and
 * setCurrentIndex, and recountRows fits the grid to the number of marks. Inserting, deleting and
 * moving first ask the owner through an optional callback, then change the library at once, so
 * Cancel drops the choice but not the edits.
 */
#include "mapctl/dialogs/TMarksList.h"

#include "docmodel/DocMessages.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TObjectParam.h"
#include "mapctl/dialogs/CellGrid.h"
#include "platform/vcl/FormPosition.h"
#include "mapctl/dialogs/DialogGlyphs.h"
#include "mapctl/dialogs/MarkPicture.h"
#include "mapctl/dialogs/TVMarkEdit.h"
#include "mapctl/inspectors/LayerDialogs.h"
#include "platform/com/Com.h"
#include "platform/gdi/Dc.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/BorderStyle.h"
#include "platform/vcl/OwnerDrawMenu.h"

#include <QMenu>
#include <QPushButton>

namespace {

constexpr int MenuHeightIncrement = 20;
// The system's button face, as the list's dialog service passes it.
constexpr std::int32_t ButtonFace = std::int32_t(0x8000000Fu);

// The menu is the context of the connection, so the handler goes when the menu does. The action is
// returned for callers that adjust it further, as the GUID item does to hide itself.
QAction *addItem(QMenu *menu, const char *objectName, const char *caption, const QIcon &glyph,
                 std::function<void()> run)
{
    QAction *action = menu->addAction(glyph, QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(objectName));
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

} // namespace

TMarksList::TMarksList(QWidget *parent)
    : QDialog(parent, vcl::DialogBorder),
      list_(new CellGrid(this, CellSize, 1)), okButton_(new QPushButton(QStringLiteral("Ok"), this)),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)), menu_(new QMenu(this)), dialogs_(this)
{
    setWindowTitle(QString::fromUtf8("Коллекция векторных значков"));
    setFixedSize(365, 217);
    list_->setObjectName(QStringLiteral("List"));
    list_->setGeometry(0, 0, 365, 169);
    list_->setCells(Columns, 1);
    list_->onDrawCell = [this](gdi::Dc &dc, int c, int r, const gdi::Rect &cell, bool selected) {
        ListDrawCell(dc, c, r, cell, selected);
    };
    list_->onDblClick = [this] { ListDblClick(); };
    list_->popupMenu = menu_;
    okButton_->setObjectName(QStringLiteral("OkButton"));
    okButton_->setGeometry(112, 184, 75, 25);
    okButton_->setDefault(true);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    cancelButton_->setGeometry(192, 184, 75, 25);
    connect(okButton_, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    addItem(menu_, "N1", "Новый", glyphs::newItem(), [this] { N1Click(); });
    addItem(menu_, "N3", "Дублировать", glyphs::duplicate(), [this] { N3Click(); });
    addItem(menu_, "N4", "Сдвинуть вправо", {}, [this] { N4Click(); });
    addItem(menu_, "N5", "Сдвинуть влево", {}, [this] { N5Click(); });
    addItem(menu_, "N6", "Повернуть", {}, [this] { N6Click(); });
    addItem(menu_, "N2", "Удалить", glyphs::remove(), [this] { N2Click(); });
    menu_->addSeparator()->setObjectName(QStringLiteral("N7"));
    addItem(menu_, "N8", "Свойства", {}, [this] { N8Click(); });
    addItem(menu_, "GUID1", "GUID", {}, [this] { GUID1Click(); })->setVisible(false);
    OwnerDrawMenuStyle::apply(menu_, 0, MenuHeightIncrement);

    dialogs_.setButton1("Ok");
    dialogs_.setButton2("Cancel");
    dialogs_.setFonColor(ButtonFace);
}

TMarksList::~TMarksList() = default;

int TMarksList::Execute(TMapMarks *marks, int index)
{
    marks_ = ComPtr<TMapMarks>(marks);
    // Set before the loop, so closing the window in any way other than Ok returns -1.
    result_ = -1;
    // The rows must match this library before a cell is chosen, as the grid clears a current cell
    // that lies outside it.
    recountRows();
    setCurrentIndex(index);
    vcl::CentreOn(*this, nullptr); // in the middle of the screen
    exec();
    marks_.reset();
    return result_;
}

int TMarksList::count() const
{
    return marks_ ? marks_->get_Count() : 0;
}

// Null stands for no mark: no library, no current cell, or whatever get_Items gives as null. An
// index past the last mark is passed on, since the grid also has cells beyond it.
TMapMark *TMarksList::markAt(int index) const
{
    return marks_ && index >= 0 ? marks_->get_Items(index) : nullptr;
}

// Cells are numbered row by row. With 7 columns, column 3 of row 2 is index 2 * 7 + 3 = 17.
int TMarksList::currentIndex() const
{
    return list_->col() < 0 ? -1 : list_->row() * Columns + list_->col();
}

void TMarksList::setCurrentIndex(int index)
{
    if (index < 0) {
        list_->setCurrent(-1, -1);
        return;
    }
    // The reverse of currentIndex: with 7 columns, index 17 gives row 2 and column 17 - 14 = 3.
    const int row = index / Columns;
    list_->setCurrent(index - row * Columns, row);
}

// The extra row leaves at least one empty cell after the last mark, which N1Click needs for
// appending. With 7 columns, 13 marks give 2 rows, 14 give 3 and none gives 1.
void TMarksList::recountRows()
{
    list_->setCells(Columns, count() / Columns + 1);
}

void TMarksList::OkButtonClick()
{
    const int i = currentIndex();
    // Ok on an empty cell or with no current cell returns -1, the same as Cancel.
    result_ = markAt(i) ? i : -1;
    accept();
}

void TMarksList::CancelButtonClick()
{
    reject();
}

void TMarksList::ListDblClick()
{
    if (TMapMark *mark = markAt(currentIndex())) {
        editMark(mark);
        list_->update();
    }
}

void TMarksList::ListDrawCell(gdi::Dc &dc, int col, int row, const gdi::Rect &cell, bool selected)
{
    if (const TMapMark *mark = markAt(row * Columns + col)) {
        DrawMarkInCell(dc, cell, mark, MarkPictureSize(*mark), selected);
    } else if (selected) {
        // An empty cell keeps the grid's own look: a dotted frame shows that it is current.
        const gdi::Pen oldPen = dc.SelectPen({gdi::PenStyle::Dot, 1, 0x000000});
        // Rectangle fills with the current brush, so a hollow one is needed to leave the inside of
        // the cell as it is. The old pen and brush are put back for the cells drawn next.
        const gdi::Brush oldBrush = dc.SelectBrush(gdi::Brush::hollow());
        dc.Rectangle(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
    }
}

// Without a handler the insertion is allowed; a handler refuses by clearing the flag. It runs
// before the library changes, so `index` is the place the mark would take.
bool TMarksList::allowInsert(int index)
{
    bool allow = true;
    if (OnBeforeInsert) OnBeforeInsert(marks_.get(), index, &allow);
    return allow;
}

// The handler runs while the mark is still in the library and can look it up by `index`.
bool TMarksList::allowDelete(int index)
{
    bool allow = true;
    if (OnBeforeDelete) OnBeforeDelete(marks_.get(), index, &allow);
    return allow;
}

// Both indices are positions before the move, and the two differ by one in the calls made here.
bool TMarksList::allowMove(int from, int to)
{
    bool allow = true;
    if (OnBeforeMove) OnBeforeMove(marks_.get(), from, to, &allow);
    return allow;
}

// Needs marks_ to be set, which the callers make sure of. The mark gets a fresh GUID here, so a
// duplicate has its own and not that of its original. The rows are recounted even if no mark came
// back.
TMapMark *TMarksList::insertMark(int index)
{
    TMapMark *mark = marks_->get_Items(marks_->Insert(index));
    if (mark) mark->values()->SetValue(TMapMarks::kGuid, GuidToString(CoCreateGuid()));
    recountRows();
    return mark;
}

void TMarksList::editMark(TMapMark *mark)
{
    TVMarkEdit editor(this);
    editor.Execute(mark);
}

void TMarksList::N1Click()
{
    if (!marks_) return;
    const int n = count();
    int i = currentIndex();
    // No current cell, or an empty one: the new mark is appended.
    if (i < 0 || i > n - 1) i = n;
    if (allowInsert(i)) {
        // Valid before the insertion too: for i = n the cell is the empty one that recountRows
        // keeps after the last mark.
        setCurrentIndex(i);
        if (TMapMark *mark = insertMark(i)) editMark(mark);
    }
    list_->update();
}

void TMarksList::N3Click()
{
    const int i = currentIndex();
    // The pointer is read again after the insertion, so inserting must leave the existing mark
    // objects where they are. Just the figures are copied from it; its key and name are not.
    const TMapMark *original = markAt(i);
    if (!original) return;
    if (allowInsert(i + 1)) {
        if (TMapMark *copy = insertMark(i + 1))
            for (int f = 0; f < original->get_FiguresCount(); ++f) copy->AddFigureCopy(*original->GetFigure(f));
    }
    list_->update();
}

void TMarksList::N4Click()
{
    const int i = currentIndex();
    // The last mark has nowhere to go: with 5 marks, index 4 returns here, and so does an empty
    // cell.
    if (i < 0 || i >= count() - 1) return;
    if (allowMove(i, i + 1)) {
        marks_->MoveDown(i);
        // The current cell follows the mark, so that it can be moved on.
        setCurrentIndex(i + 1);
        recountRows();
    }
    list_->update();
}

void TMarksList::N5Click()
{
    const int i = currentIndex();
    // Covers the first mark, a missing current cell (-1) and the empty cells after the last mark.
    if (i <= 0 || i >= count()) return;
    if (allowMove(i, i - 1)) {
        marks_->MoveUp(i);
        setCurrentIndex(i - 1);
        recountRows();
    }
    list_->update();
}

void TMarksList::N6Click()
{
    if (TMapMark *mark = markAt(currentIndex())) mark->Rotate();
    list_->update();
}

void TMarksList::N2Click()
{
    const int i = currentIndex();
    if (!markAt(i)) return;
    if (allowDelete(i)) {
        // The index is passed rather than the mark, and the mark pointer is not kept, as it may
        // not outlive this call.
        marks_->Delete(i);
        recountRows();
    }
    list_->update();
}

void TMarksList::N8Click()
{
    TMapMark *mark = markAt(currentIndex());
    if (!mark) return;
    TObjectParam &values = *mark->values();
    // The dialog works on copies of the two texts. They are written back when it returns 1; any
    // other result leaves the mark unchanged.
    LayerTexts texts{values.GetValue(TMapMarks::kMarkKey), values.GetValue(TMapMarks::kMarkName)};
    if (editLayerTexts(dialogs_, "Параметры нового значка", texts) == 1) {
        values.SetValue(TMapMarks::kMarkKey, texts.key);
        values.SetValue(TMapMarks::kMarkName, texts.name);
    }
    list_->update();
}

void TMarksList::GUID1Click()
{
    if (const TMapMark *mark = markAt(currentIndex())) ShowMessage(mark->values()->GetValue(TMapMarks::kGuid));
}
