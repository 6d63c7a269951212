// The picture dialog of a picture parameter: the picture scaled into a 200 x 200 frame,
// its size in red below, and "Загрузить", "Очистить" and "Ок". It tells whether the user
// loaded or cleared a picture, so that merely looking never rewrites the stored one.
#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class QLabel;

class PictureDialog : public QDialog {
public:
    // `chooseFile` names the BMP file to load, or "" when the user chose none.
    PictureDialog(const QString &caption, const QImage &picture,
                  std::function<QString()> chooseFile, QWidget *parent = nullptr);

    bool changed() const { return changed_; }
    // The picture to store; a null image for none.
    const QImage &picture() const { return picture_; }
    QLabel *sizeLabel() const { return sizeLabel_; }

    void Load();
    void Clear();
    // Shows the picture and its size (the size of an empty picture too).
    void showPicture();
    // Told the name of a chosen file that did not load; nobody is told unless set.
    std::function<void(const QString &path)> loadFailed;

private:
    QImage picture_;
    bool changed_ = false;
    std::function<QString()> chooseFile_;
    QLabel *image_;
    QLabel *sizeLabel_;
};
