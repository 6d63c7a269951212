#include "ide/ComponentPalette.h"

#include "ide/PaletteGlyphs.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

const std::array<DesignerControlKind, 13> DesignerControlKinds = {{
    {0, "TQFLabel", "Текст"},
    {1, "TQFButton", "Кнопка"},
    {2, "TQFComboBox", "Выпадающий список"},
    {3, "TQFGroupBox", "Панель группы"},
    {4, "TQFCheckBox", "Флажок"},
    {5, "TQFRadioButton", "Переключатель"},
    {6, "TQFEdit", "Поле редактирования"},
    {7, "TQFMemo", "Многострочное поле редактирования"},
    {8, "TQFListBox", "Список"},
    {9, "TQFActiveX", "Компонент ActiveX"},
    {10, "TQFSpeedButton", "Быстрая кнопка"},
    {11, "TQFGrid", "Таблица"},
    {12, "TQFImage", "Изображение"},
}};

const std::array<int, 12> StandardPaletteEntries = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};

namespace {
constexpr int kButtonSize = 24;
constexpr const char *kActiveXListKey = "Quillpad\\AXPalett";
} // namespace

ComponentPalette::ComponentPalette(QWidget *owner) : QTabWidget(owner)
{
    addTab(page(QStringLiteral("Стандартные"), StandardNone, StandardPanel, standardScroll_),
           QStringLiteral("Стандартные"));
    addTab(page(QStringLiteral("ActiveX"), ActiveXNone, ActiveXPanel, activeXScroll_), QStringLiteral("ActiveX"));
    for (std::size_t i = 0; i < StandardPaletteEntries.size(); ++i) {
        const DesignerControlKind &kind = DesignerControlKinds[std::size_t(StandardPaletteEntries[i])];
        standard_.push_back(paletteButton(StandardPanel, int(i), kind.index, QString::fromUtf8(kind.hint),
                                          PaletteGlyph(kind.className)));
    }
    StandardPanel->setFixedSize(int(standard_.size()) * kButtonSize + 10, kButtonSize);
    ActiveXPanel->setFixedSize(0, kButtonSize);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        QScrollArea *scroll = index == 0 ? standardScroll_ : activeXScroll_;
        scroll->horizontalScrollBar()->setValue(0);
        PalNULLClick();
    });
    PalNULLClick();
}

QWidget *ComponentPalette::page(const QString &caption, QToolButton *&none, QWidget *&panel, QScrollArea *&scroll)
{
    auto *widget = new QWidget(this);
    widget->setObjectName(caption);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    none = new QToolButton(widget);
    none->setCheckable(true);
    none->setAutoRaise(true);
    none->setFixedSize(kButtonSize, kButtonSize);
    none->setArrowType(Qt::LeftArrow);
    layout->addWidget(none);
    scroll = new QScrollArea(widget);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel = new QWidget;
    scroll->setWidget(panel);
    layout->addWidget(scroll, 1);
    connect(none, &QToolButton::clicked, this, [this] { PalNULLClick(); });
    return widget;
}

QToolButton *ComponentPalette::paletteButton(QWidget *panel, int position, int tag, const QString &hint,
                                             const QPixmap &glyph)
{
    auto *button = new QToolButton(panel);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setGeometry(position * kButtonSize, 0, kButtonSize, kButtonSize);
    button->setToolTip(hint);
    button->setIcon(QIcon(glyph));
    button->setIconSize(QSize(kPaletteGlyphSize, kPaletteGlyphSize));
    button->setProperty("tag", tag);
    connect(button, &QToolButton::clicked, this, [this, button] { PaletteClick(button); });
    return button;
}

void ComponentPalette::PaletteClick(QToolButton *button)
{
    // One button down in the whole palette at a time.
    for (auto *list : {&standard_, &activeXButtons_})
        for (QToolButton *other : *list) other->setChecked(other == button);
    selected_ = button->property("tag").toInt();
    if (OnPicked) OnPicked();
    // Only the button's own page has a choice now: the designer tells the pages apart by
    // their "none" buttons.
    const bool standard = std::find(standard_.begin(), standard_.end(), button) != standard_.end();
    StandardNone->setChecked(!standard);
    ActiveXNone->setChecked(standard);
    if (!FormOpen || !FormOpen()) PalNULLClick();
}

void ComponentPalette::PalNULLClick()
{
    selected_ = -1;
    StandardNone->setChecked(true);
    ActiveXNone->setChecked(true);
    for (auto *list : {&standard_, &activeXButtons_})
        for (QToolButton *button : *list) button->setChecked(false);
}

bool ComponentPalette::standardNoneDown() const { return StandardNone->isChecked(); }
bool ComponentPalette::activeXNoneDown() const { return ActiveXNone->isChecked(); }

int ComponentPalette::activeXDownIndex() const
{
    for (std::size_t i = 0; i < activeXButtons_.size(); ++i)
        if (activeXButtons_[i]->isChecked()) return int(i);
    return -1;
}

void ComponentPalette::setActiveXClasses(const std::vector<std::string> &classIds, const registry::Registry &classes)
{
    for (QToolButton *button : activeXButtons_) delete button;
    activeXButtons_.clear();
    activeX_ = classIds;
    for (std::size_t i = 0; i < classIds.size(); ++i) {
        const std::string hint =
            classes.readValue(registry::Hive::ClassesRoot, "CLSID\\" + classIds[i] + "\\ProgID", "").value_or("");
        QToolButton *button = paletteButton(ActiveXPanel, int(i), int(i), cp1251::toQString(hint),
                                            ActiveXGlyph(classes, classIds[i]));
        button->show();
        activeXButtons_.push_back(button);
    }
    ActiveXPanel->setFixedSize(int(classIds.size()) * kButtonSize, kButtonSize);
    if (selected_ >= 0 && currentIndex() == 1) PalNULLClick();
}

namespace palette {

std::vector<std::string> ReadActiveXList(const registry::Registry &reg)
{
    std::vector<std::string> ids;
    const std::string text = reg.readValue(registry::Hive::CurrentUser, kActiveXListKey, "").value_or("");
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string id = text.substr(pos, end - pos);
        if (!id.empty() && id.back() == '\r') id.pop_back();
        if (!id.empty()) ids.push_back(id);
        pos = end + 1;
    }
    return ids;
}

bool WriteActiveXList(registry::Registry &reg, const std::vector<std::string> &classIds)
{
    if (!reg.createKey(registry::Hive::CurrentUser, kActiveXListKey)) return false;
    std::string text;
    for (const std::string &id : classIds) text += id + "\r\n";
    return reg.writeValue(registry::Hive::CurrentUser, kActiveXListKey, "", text);
}

} // namespace palette
