#include "platform/kivdialogs/ParamDialog.h"

#include "platform/kivdialogs/DialogWidgets.h"
#include "platform/kivdialogs/TColor.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/BorderStyle.h"
#include "platform/vcl/NarrowFace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace kivdialogs {

namespace {

// Coordinates far outside any screen are pinned, so that no widget gets an absurd size.
constexpr int kMaxCoordinate = 16384;
constexpr int kMaxDialogSize = 4096;

int pin(std::int32_t value)
{
    return std::clamp<std::int32_t>(value, -kMaxCoordinate, kMaxCoordinate);
}

void place(QWidget *widget, const DialogElement &e, QSize natural)
{
    const int w = e.w != 0 ? pin(e.w) : natural.width();
    const int h = e.h != 0 ? pin(e.h) : natural.height();
    widget->setGeometry(pin(e.x), pin(e.y), std::max(w, 0), std::max(h, 0));
}

void setTextColor(QWidget *widget, std::int32_t color)
{
    const QColor c = colorFromTColor(color);
    if (!c.isValid()) return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::Text, c);
    palette.setColor(QPalette::ButtonText, c);
    widget->setPalette(palette);
}

QFont labelFont(const DialogElement &e, const QFont &base)
{
    QFont font = base;
    const QString family = cp1251::toQString(e.fontName);
    font.setFamilies({family, mappedFontFamily(family)});
    // A face the description names is drawn as it is, not in the narrow interface face.
    if (!family.isEmpty()) font.setStretch(QFont::Unstretched);
    if (family.contains(QLatin1String("Black"), Qt::CaseInsensitive))
        font.setWeight(QFont::Black);
    if (e.style == "BOLD") font.setWeight(std::max(font.weight(), QFont::Bold));
    if (e.pointSize > 0) font.setPointSize(std::min(e.pointSize, 400));
    return font;
}

} // namespace

ParamDialog::ParamDialog(const QString &caption, const std::vector<DialogElement> &elements,
                         DataBlock block, int width, int height, QWidget *parent)
    : QDialog(parent, vcl::DialogBorder), m_block(block)
{
    setWindowTitle(caption);
    setModal(true);
    // Descriptions place their elements for the class library's narrow interface face.
    vcl::UseNarrowFace(*this);
    addElements(elements, this);
    // As wide as described, or as the title bar needs to show the caption.
    const int shown = std::max(std::clamp(width, 1, kMaxDialogSize), std::min(vcl::TitleBarWidth(caption), kMaxDialogSize));
    setFixedSize(shown, std::clamp(height, 1, kMaxDialogSize));
}

int ParamDialog::run()
{
    const int code = exec();
    if (code == 1) writeBack();
    return code;
}

void ParamDialog::addElements(const std::vector<DialogElement> &elements, QWidget *parent)
{
    for (const DialogElement &e : elements) {
        QWidget *widget = makeWidget(e, parent);
        if (widget && e.kind == ElementKind::GroupBox) addElements(e.children, widget);
    }
}

QWidget *ParamDialog::makeWidget(const DialogElement &e, QWidget *parent)
{
    const QString text = withLineFeeds(cp1251::toQString(e.text));
    switch (e.kind) {
    case ElementKind::OkButton:
    case ElementKind::CancelButton: {
        auto *button = new QPushButton(text, parent);
        const int code = e.code;
        connect(button, &QPushButton::clicked, this, [this, code] { done(code); });
        if (e.kind == ElementKind::OkButton && !m_hasDefault) {
            button->setDefault(true);
            m_hasDefault = true;
        }
        place(button, e, button->sizeHint());
        return button;
    }
    case ElementKind::Label:
    case ElementKind::LabelEx: {
        auto *label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        if (e.kind == ElementKind::LabelEx) label->setFont(labelFont(e, label->font()));
        label->setText(text);
        setTextColor(label, e.color);
        place(label, e, naturalTextSize(label->fontMetrics(), text));
        return label;
    }
    case ElementKind::GroupBox: {
        auto *box = new QGroupBox(text, parent);
        // 0, 0 keeps the dialog's own colours.
        if (e.color != 0) {
            const QColor back = colorFromTColor(e.color);
            QPalette palette = box->palette();
            palette.setColor(QPalette::Window, back);
            box->setPalette(palette);
            box->setAutoFillBackground(back.isValid());
        }
        if (e.textColor != 0) setTextColor(box, e.textColor);
        place(box, e, box->sizeHint());
        return box;
    }
    default:
        return makeDataWidget(e, parent);
    }
}

QWidget *ParamDialog::makeDataWidget(const DialogElement &e, QWidget *parent)
{
    QWidget *widget = nullptr;
    switch (e.kind) {
    case ElementKind::Edit: {
        const std::optional<std::string> value = m_block.text(e.offset);
        if (!value) return nullptr;
        auto *edit = new QLineEdit(cp1251::toQString(*value), parent);
        // One character is one byte in the code page, so 255 characters fit the field.
        edit->setMaxLength(DataBlock::kTextFieldSize - 1);
        widget = edit;
        break;
    }
    case ElementKind::ComboBox: {
        const std::optional<std::int32_t> index = m_block.integer(e.offset);
        if (!index) return nullptr;
        auto *combo = new QComboBox(parent);
        for (const std::string &item : e.items) combo->addItem(cp1251::toQString(item));
        combo->setCurrentIndex(*index >= 0 && *index < combo->count() ? *index : -1);
        widget = combo;
        break;
    }
    case ElementKind::CheckBox: {
        const std::optional<std::int32_t> state = m_block.integer(e.offset);
        if (!state) return nullptr;
        auto *check = new QCheckBox(cp1251::toQString(e.text), parent);
        check->setChecked(*state != 0);
        setTextColor(check, e.color);
        widget = check;
        break;
    }
    case ElementKind::NumBox: {
        const std::optional<std::int32_t> value = m_block.integer(e.offset);
        if (!value) return nullptr;
        auto *spin = new QSpinBox(parent);
        spin->setRange(std::min(e.minimum, e.maximum), std::max(e.minimum, e.maximum));
        spin->setValue(*value);
        widget = spin;
        break;
    }
    case ElementKind::Image: {
        const std::optional<QImage> image = m_block.image(e.offset);
        if (!image) return nullptr;
        auto *view = new ImageView(*image, parent);
        place(view, e, image->size());
        return view; // display only
    }
    default:
        return nullptr;
    }
    place(widget, e, widget->sizeHint());
    m_fields.push_back({e.kind, e.offset, widget, {}});
    m_fields.back().initial = fieldValue(m_fields.back());
    return widget;
}

QVariant ParamDialog::fieldValue(const Field &field) const
{
    switch (field.kind) {
    case ElementKind::Edit: return static_cast<QLineEdit *>(field.widget)->text();
    case ElementKind::ComboBox: return static_cast<QComboBox *>(field.widget)->currentIndex();
    case ElementKind::CheckBox: return static_cast<QCheckBox *>(field.widget)->isChecked() ? 1 : 0;
    case ElementKind::NumBox: return static_cast<QSpinBox *>(field.widget)->value();
    default: return {};
    }
}

void ParamDialog::writeBack()
{
    for (const Field &field : m_fields) {
        const QVariant value = fieldValue(field);
        if (value == field.initial) continue; // untouched fields keep the caller's bytes
        if (field.kind == ElementKind::Edit)
            m_block.setText(field.offset, cp1251::fromQString(value.toString()));
        else
            m_block.setInteger(field.offset, value.toInt());
    }
}

} // namespace kivdialogs
