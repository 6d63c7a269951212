// The marks list: a modal window showing a collection of vector marks as a grid of
// pictures, seven to a row, to pick one of them ("Ok" answers its index, anything else -1)
// and to edit the collection through its popup menu: new, duplicate, move right or left,
// rotate, delete, properties. Where other elements keep indices into the collection (the
// document's comm-mark library), the owner installs hooks that run before a mark is
// inserted, deleted or moved and may refuse the change. Edits take effect at once, whatever
// button closes the window.
#pragma once

#include "dialogs/TKivDialogs.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Geometry.h"

#include <QDialog>

#include <functional>

class CellGrid;
class QMenu;
class QPushButton;
class TMapMark;
class TMapMarks;

namespace gdi {
class Dc;
}

class TMarksList : public QDialog {
public:
    static constexpr int Columns = 7;
    static constexpr int CellSize = 48;

    // Sender is the collection; `allow` starts true and a hook may set it false.
    using InsertHook = std::function<void(TMapMarks *sender, int index, bool *allow)>;
    using DeleteHook = std::function<void(TMapMarks *sender, int index, bool *allow)>;
    using MoveHook = std::function<void(TMapMarks *sender, int from, int to, bool *allow)>;

    explicit TMarksList(QWidget *parent = nullptr);
    ~TMarksList() override;

    InsertHook OnBeforeInsert;
    DeleteHook OnBeforeDelete;
    MoveHook OnBeforeMove;

    // Shows the window modally on the collection with the mark `index` current (none for
    // an index below 0); the index chosen with "Ok", or -1.
    int Execute(TMapMarks *marks, int index);

    void OkButtonClick();
    void CancelButtonClick();
    // On a cell holding a mark: the vector-mark editor on it; the list stays open.
    void ListDblClick();
    void ListDrawCell(gdi::Dc &dc, int col, int row, const gdi::Rect &cell, bool selected);
    void N1Click(); // "Новый"
    void N3Click(); // "Дублировать"
    void N4Click(); // "Сдвинуть вправо"
    void N5Click(); // "Сдвинуть влево"
    void N6Click(); // "Повернуть"
    void N2Click(); // "Удалить"
    void N8Click(); // "Свойства"
    void GUID1Click();

    // The current cell's index (row * 7 + column), -1 when no cell is current.
    int currentIndex() const;
    void setCurrentIndex(int index);
    TMapMarks *marks() const { return marks_.get(); }
    CellGrid *list() const { return list_; }
    QMenu *popupMenu() const { return menu_; }
    QPushButton *okButton() const { return okButton_; }
    QPushButton *cancelButton() const { return cancelButton_; }
    TKivDialogs &dialogs() { return dialogs_; }

private:
    int count() const;
    TMapMark *markAt(int index) const;
    // count / 7 + 1 rows, so an empty cell always follows the last mark.
    void recountRows();
    bool allowInsert(int index);
    bool allowDelete(int index);
    bool allowMove(int from, int to);
    // A new mark at `index` with a fresh GUID.
    TMapMark *insertMark(int index);
    void editMark(TMapMark *mark);

    ComPtr<TMapMarks> marks_;
    int result_ = -1;
    CellGrid *list_;
    QPushButton *okButton_;
    QPushButton *cancelButton_;
    QMenu *menu_;
    TKivDialogs dialogs_;
};
