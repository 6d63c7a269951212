// The editors behind the ellipsis of an object row of the property grid: "Редактор списка"
// for the items of a list, a combo box or a memo, and "Редактор изображения" for the
// picture of an image or the glyph of a speed button. Both work on the object itself, so
// the control shows the change at once; both keep what the user did however the window
// closes, and leave the object untouched when the user changed nothing.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class TBitmap;
class TStrings;

class TListEditor : public QDialog {
public:
    explicit TListEditor(TStrings &list, QWidget *parent = nullptr);

    QPlainTextEdit *Memo = nullptr;
    QPushButton *OkButton = nullptr;

    void done(int result) override;

private:
    TStrings &list_;
};

struct PictureEditing {
    // Names the BMP file to load; "" when the user chose none.
    std::function<QString()> chooseFile;
    // Told the name of a chosen file that is no picture.
    std::function<void(const QString &path)> loadFailed;
};

// Shows "Редактор изображения" over a copy of `bitmap`; the bitmap takes the copy when the
// window closes, once the user has loaded or cleared a picture.
void EditBitmap(TBitmap &bitmap, const PictureEditing &editing, QWidget *parent = nullptr);
