#include "mapctl/inspectors/PictureDialog.h"

#include "platform/vcl/TBitmap.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

PictureDialog::PictureDialog(const QString &caption, const QImage &picture,
                             std::function<QString()> chooseFile, QWidget *parent)
    : QDialog(parent), picture_(picture), chooseFile_(std::move(chooseFile))
{
    setWindowTitle(caption);
    setFixedSize(325, 240);
    auto *bevel = new QFrame(this);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(5, 5, 204, 204);
    image_ = new QLabel(this);
    image_->setGeometry(7, 7, 200, 200);
    image_->setAlignment(Qt::AlignCenter);
    sizeLabel_ = new QLabel(this);
    sizeLabel_->setGeometry(7, 187, 200, 15);
    sizeLabel_->setAlignment(Qt::AlignCenter);
    sizeLabel_->setStyleSheet(QStringLiteral("color: #FF0000; background: transparent"));
    const auto button = [this](const char *text, int top, auto slot) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setGeometry(215, top, 100, 25);
        connect(b, &QPushButton::clicked, this, slot);
    };
    button("Загрузить", 5, [this] { Load(); });
    button("Очистить", 35, [this] { Clear(); });
    button("Ок", 180, [this] { accept(); });
    if (!picture_.isNull()) showPicture();
}

void PictureDialog::Load()
{
    const QString path = chooseFile_ ? chooseFile_() : QString();
    if (path.isEmpty()) return;
    TBitmap bitmap;
    // A file that does not load leaves the picture as it was.
    if (!bitmap.LoadFromFile(path) || bitmap.image().isNull()) {
        if (loadFailed) loadFailed(path);
        return;
    }
    picture_ = bitmap.image();
    changed_ = true;
    showPicture();
}

void PictureDialog::Clear()
{
    picture_ = QImage();
    changed_ = true;
    showPicture();
}

void PictureDialog::showPicture()
{
    const QPixmap pixmap = QPixmap::fromImage(picture_);
    image_->setPixmap(pixmap.isNull() ? QPixmap() : pixmap.scaled(200, 200, Qt::KeepAspectRatio));
    sizeLabel_->setText(QStringLiteral("Size: %1x%2").arg(picture_.width()).arg(picture_.height()));
}
