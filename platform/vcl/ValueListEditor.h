// The class library's name/value grid: a title row and two columns, the keys read-only and
// the values edited in place. A value may have an ellipsis button ("…", which reports its
// row) or a pick list. A read-only value cannot be typed: its pick list only chooses, its
// ellipsis only reports. Rows are numbered from 1 as in the class library, whose row 0 is
// the title. Keys and values are kept apart, so a key may hold "=".
//
// Enter in a value's editor first stores the typed text and then reports the key, as the
// class library's grid does; Enter on the grid without an open editor reports it as well.
#pragma once

#include <QStringList>
#include <QTableWidget>

namespace vcl {

class ValueListEditor : public QTableWidget {
    Q_OBJECT
public:
    enum EditStyle { esSimple, esEllipsis, esPickList };

    explicit ValueListEditor(QWidget *parent = nullptr);

    void setTitleCaptions(const QString &keyTitle, const QString &valueTitle);
    void setDefaultColWidth(int width);

    // The number of data rows (the title is not counted).
    int dataRowCount() const { return rowCount(); }
    void clearRows();
    // Appends a row; returns its number.
    int addRow(const QString &key, const QString &value);
    QString key(int row) const;
    QString value(int row) const;
    void setValue(int row, const QString &value);
    // The current data row, 0 for none.
    int currentDataRow() const;
    void setCurrentDataRow(int row);

    void setItemProps(int row, EditStyle style, const QStringList &pickList = {},
                      bool readOnly = false);
    EditStyle editStyle(int row) const;
    QStringList pickList(int row) const;
    bool readOnly(int row) const;

    // Opens the value editor of `row` (for the keyboard and for tests); null for no row.
    QWidget *openEditor(int row);
    // Stores the text of an open value editor and closes it, as leaving its row does.
    void commitOpenEditor();

signals:
    void editButtonClicked(int row);
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTableWidgetItem *valueItem(int row) const;
};

} // namespace vcl
