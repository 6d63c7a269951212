#include "ide/UStartWin.h"

#include "platform/gdi/Color.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QScreen>

namespace {

QColor fromColorRef(COLORREF colorRef) { return gdi::ToQColor(colorRef); }

// The 300 x 300 picture behind the texts: a ring on white (white is see-through).
QPixmap backgroundPicture()
{
    QPixmap picture(300, 300);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fromColorRef(0xBEB7A5), 6));
    p.setBrush(fromColorRef(0xF4F0EC));
    p.drawEllipse(QRectF(6, 6, 285, 285));
    return picture;
}

// The 32 x 32 emblem above the name: a quill stroke.
QPixmap emblemPicture()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fromColorRef(0x800000), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(6, 28, 26, 4);
    p.setPen(QPen(fromColorRef(0x5678C9), 2));
    p.drawLine(10, 20, 22, 8);
    return picture;
}

QLabel *placedLabel(QWidget *owner, const QString &text, int x, int y, const QFont &font,
                    const QColor &colour)
{
    auto *label = new QLabel(text, owner);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace

TGauge::TGauge(QWidget *owner) : QWidget(owner) {}

void TGauge::setMaxValue(int value)
{
    maxValue_ = value;
    repaint();
}

void TGauge::setProgress(int value)
{
    progress_ = value;
    repaint();
}

void TGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BackColor);
    if (maxValue_ <= 0) return;
    const qint64 done = qBound(0, progress_, maxValue_);
    p.fillRect(QRect(0, 0, int(done * width() / maxValue_), height()), ForeColor);
}

TStartForm::TStartForm(const QString &major, const QString &minor, QWidget *owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setFixedSize(301, 299);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto *picture = new QLabel(this);
    picture->setGeometry(0, 0, 300, 300);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(backgroundPicture());

    QFont nameFont(QStringLiteral("Arial Black"));
    nameFont.setPixelSize(37);
    nameFont.setBold(true);
    placedLabel(this, QStringLiteral("Quill"), 48, 88, nameFont, Qt::black);
    placedLabel(this, QStringLiteral("pad"), 176, 88, nameFont, Qt::black);

    auto *emblem = new QLabel(this);
    emblem->setGeometry(136, 40, 32, 32);
    emblem->setPixmap(emblemPicture());

    QFont makerFont(QStringLiteral("Arial Black"));
    makerFont.setPixelSize(11);
    placedLabel(this, QStringLiteral("Kiv Software"), 112, 232, makerFont, fromColorRef(0x800000));
    placedLabel(this, QStringLiteral("2005 - 2008"), 120, 248, makerFont, fromColorRef(0x800000));

    QFont versionFont(QStringLiteral("MS Sans Serif"));
    versionFont.setBold(true);
    versionLabel_ = placedLabel(this, QString(), 64, 144, versionFont, fromColorRef(0x008000));

    gauge_ = new TGauge(this);
    gauge_->setGeometry(80, 176, 145, 4);
    gauge_->ForeColor = fromColorRef(0x5678C9);
    gauge_->BackColor = fromColorRef(0xBEB7A5);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    FormCreate(major, minor);
    show();
}

void TStartForm::FormCreate(const QString &major, const QString &minor)
{
    setMask(QRegion(3, 3, 291, 291, QRegion::Ellipse));
    versionLabel_->setText(QStringLiteral("Version ") + major + QLatin1Char('.') + minor +
                           QStringLiteral(" (Build 20080623)"));
    versionLabel_->adjustSize();
}
