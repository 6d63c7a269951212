#include "platform/vcl/FontDialog.h"

#include "platform/text/Cp1251.h"
#include "platform/vcl/VclColor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vcl {
namespace {

struct BasicColor {
    const char *nameUtf8;
    TColor color;
};

// The sixteen colours of the platform's font dialog, as COLORREF values.
constexpr BasicColor kBasicColors[] = {
    {"Чёрный", 0x000000},     {"Бордовый", 0x000080},   {"Зелёный", 0x008000},
    {"Оливковый", 0x008080},  {"Тёмно-синий", 0x800000}, {"Фиолетовый", 0x800080},
    {"Сине-зелёный", 0x808000}, {"Серый", 0x808080},    {"Серебристый", 0xC0C0C0},
    {"Красный", 0x0000FF},    {"Лайм", 0x00FF00},       {"Жёлтый", 0x00FFFF},
    {"Синий", 0xFF0000},      {"Фуксия", 0xFF00FF},     {"Морская волна", 0xFFFF00},
    {"Белый", 0xFFFFFF},
};

constexpr int kMaxPoints = 1638;

QIcon swatch(TColor color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(ToQColor(color));
    return QIcon(pixmap);
}

} // namespace

FontDialog::FontDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Шрифт"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    FaceBox = new QComboBox(this);
    FaceBox->setEditable(true);
    FaceBox->addItems(QFontDatabase::families());
    form->addRow(QStringLiteral("Шрифт:"), FaceBox);
    SizeBox = new QSpinBox(this);
    SizeBox->setRange(1, kMaxPoints);
    form->addRow(QStringLiteral("Размер:"), SizeBox);
    ColorBox = new QComboBox(this);
    form->addRow(QStringLiteral("Цвет:"), ColorBox);
    layout->addLayout(form);

    auto *styles = new QGroupBox(QStringLiteral("Начертание"), this);
    auto *styleLayout = new QVBoxLayout(styles);
    BoldBox = new QCheckBox(QStringLiteral("Полужирный"), styles);
    ItalicBox = new QCheckBox(QStringLiteral("Курсив"), styles);
    UnderlineBox = new QCheckBox(QStringLiteral("Подчёркнутый"), styles);
    StrikeOutBox = new QCheckBox(QStringLiteral("Зачёркнутый"), styles);
    for (QCheckBox *box : {BoldBox, ItalicBox, UnderlineBox, StrikeOutBox}) {
        styleLayout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { takeControls(); });
    }
    layout->addWidget(styles);

    auto *sampleBox = new QGroupBox(QStringLiteral("Образец"), this);
    auto *sampleLayout = new QVBoxLayout(sampleBox);
    Sample = new QLabel(QStringLiteral("AaBbЯя"), sampleBox);
    Sample->setAlignment(Qt::AlignCenter);
    Sample->setMinimumSize(200, 50);
    sampleLayout->addWidget(Sample);
    layout->addWidget(sampleBox);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(FaceBox, &QComboBox::currentTextChanged, this, [this] { takeControls(); });
    connect(SizeBox, &QSpinBox::valueChanged, this, [this] { takeControls(); });
    connect(ColorBox, &QComboBox::currentIndexChanged, this, [this] { takeControls(); });
}

bool FontDialog::Execute(TFont &font)
{
    font_.Assign(font);
    showFont();
    if (exec() != Accepted) return false;
    font.Assign(font_);
    return true;
}

void FontDialog::showFont()
{
    showing_ = true;
    const QString face = cp1251::toQString(font_.Name());
    if (FaceBox->findText(face, Qt::MatchFixedString) < 0) FaceBox->insertItem(0, face);
    FaceBox->setCurrentText(face);
    SizeBox->setValue(font_.Size());
    BoldBox->setChecked(font_.Style() & fsBold);
    ItalicBox->setChecked(font_.Style() & fsItalic);
    UnderlineBox->setChecked(font_.Style() & fsUnderline);
    StrikeOutBox->setChecked(font_.Style() & fsStrikeOut);
    ColorBox->clear();
    for (const BasicColor &basic : kBasicColors)
        ColorBox->addItem(swatch(basic.color), QString::fromUtf8(basic.nameUtf8), basic.color);
    // A colour that is no basic one (a system colour among them) stays unless another is chosen.
    int current = ColorBox->findData(font_.Color());
    if (current < 0) {
        ColorBox->insertItem(0, swatch(font_.Color()), QStringLiteral("Текущий"), font_.Color());
        current = 0;
    }
    ColorBox->setCurrentIndex(current);
    showing_ = false;
    takeControls();
}

void FontDialog::takeControls()
{
    if (showing_) return;
    font_.SetName(cp1251::fromQString(FaceBox->currentText()));
    font_.SetSize(SizeBox->value());
    font_.SetStyle((BoldBox->isChecked() ? fsBold : 0) | (ItalicBox->isChecked() ? fsItalic : 0)
                   | (UnderlineBox->isChecked() ? fsUnderline : 0)
                   | (StrikeOutBox->isChecked() ? fsStrikeOut : 0));
    if (ColorBox->currentIndex() >= 0) font_.SetColor(TColor(ColorBox->currentData().toInt()));
    Sample->setFont(font_.ToQFont());
    QPalette palette = Sample->palette();
    palette.setColor(QPalette::WindowText, ToQColor(font_.Color()));
    Sample->setPalette(palette);
}

} // namespace vcl
