#include "mapctl/toolwindows/TMapFind.h"

#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TObjectParam.h"
#include "mapctl/toolwindows/ToolForm.h"
#include "platform/text/Cp1251.h"
#include "platform/text/Numeric.h"
#include "platform/vcl/NarrowFace.h"
#include "platform/vcl/TStrings.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int FormWidth = 300;
constexpr int FormHeight = 270;

std::string valueOf(const TMapObject &object, std::int32_t id)
{
    return object.values() ? object.values()->GetValue(id) : std::string();
}

bool contains(const std::string &text, const std::string &lowerCriterion)
{
    return !lowerCriterion.empty() && cp1251::toLower(text).find(lowerCriterion) != std::string::npos;
}

// The memo's lines as the class library counts them: none for an empty text, and a final
// line break adds no empty line.
std::vector<std::string> linesOf(const QPlainTextEdit &memo)
{
    TStrings lines;
    lines.SetText(cp1251::fromQString(memo.toPlainText()));
    return lines.Items();
}

QComboBox *addChoice(QWidget *parent, const char *label, QPoint labelAt, QPoint choiceAt)
{
    auto *caption = new QLabel(QString::fromUtf8(label), parent);
    // The captions end where the choices begin; in our regular face the longer one would run
    // under its choice.
    vcl::UseNarrowFace(*caption);
    caption->adjustSize();
    caption->move(labelAt);
    auto *choice = new QComboBox(parent);
    choice->setEditable(false);
    choice->setGeometry(choiceAt.x(), choiceAt.y(), 130, choice->sizeHint().height());
    return choice;
}

Qt::WindowFlags findFlags(bool owned)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (owned) flags |= Qt::FramelessWindowHint;
    return flags;
}

} // namespace

TMapFind::TMapFind(QWidget *owner) : window_(new QWidget(owner, findFlags(owner)))
{
    window_->setWindowTitle(QString::fromUtf8("Поиск объекта"));
    window_->setMinimumSize(FormWidth, FormHeight);
    window_->setGeometry(10, 50, FormWidth, FormHeight);

    pages_ = new QTabWidget(window_.get());
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);

    auto *criteriaTab = new QWidget;
    pages_->addTab(criteriaTab, QString::fromUtf8("Критерии поиска"));
    criteria_ = new QPlainTextEdit(criteriaTab);
    criteria_->setLineWrapMode(QPlainTextEdit::NoWrap);
    criteria_->setFixedHeight(100);
    // The memo spans the tab's width; the controls below keep their places.
    auto *criteriaLayout = new QVBoxLayout(criteriaTab);
    criteriaLayout->setContentsMargins(0, 0, 0, 0);
    criteriaLayout->addWidget(criteria_);
    criteriaLayout->addStretch();
    layerChoice_ = addChoice(criteriaTab, "Слои карты:", {60, 125}, {140, 120});
    levelChoice_ = addChoice(criteriaTab, "Уровни коммуникаций:", {10, 145}, {140, 140});
    findButton_ = new QPushButton(QString::fromUtf8("Найти"), criteriaTab);
    const QSize button = findButton_->sizeHint();
    findButton_->setGeometry((FormWidth - button.width()) / 2, FormHeight - button.height() - 40,
                             button.width(), button.height());
    QObject::connect(findButton_, &QPushButton::clicked, [this] { FindClick(); });

    auto *resultsTab = new QWidget;
    pages_->addTab(resultsTab, QString::fromUtf8("Результаты"));
    results_ = new QListWidget(resultsTab);
    auto *resultsLayout = new QVBoxLayout(resultsTab);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->addWidget(results_);
    QObject::connect(results_, &QListWidget::itemDoubleClicked, [this] { ResultDblClick(); });
}

TMapFind::~TMapFind() = default;

QTabWidget *TMapFind::pageControl() const { return pages_.data(); }
QPlainTextEdit *TMapFind::criteria() const { return criteria_.data(); }
QListWidget *TMapFind::results() const { return results_.data(); }
QComboBox *TMapFind::layerChoice() const { return layerChoice_.data(); }
QComboBox *TMapFind::levelChoice() const { return levelChoice_.data(); }
QPushButton *TMapFind::findButton() const { return findButton_.data(); }

bool TMapFind::get_Visible() const
{
    return window_ && window_->isVisible();
}

void TMapFind::clearFound()
{
    found_.clear();
    if (results_) results_->clear();
}

void TMapFind::SetPage(TMapPage *page)
{
    page_ = ComPtr<TMapPage>(window_ ? page : nullptr);
    clearFound();
    if (!window_) return;
    layerChoice_->clear();
    levelChoice_->clear();
    if (!page) return;
    layerChoice_->addItem(QString::fromUtf8("Все слои"));
    for (int i = 0; i < page->get_LayerCount(); ++i)
        layerChoice_->addItem(cp1251::toQString(page->get_Layer(i)->layerValues()->GetValueByName("LayerName")));
    layerChoice_->setCurrentIndex(0);
    levelChoice_->addItem(QString::fromUtf8("Все уровни"));
    if (const TMapCommLevels *levels = page->commLevels())
        for (int i = 0; i < levels->get_Count(); ++i)
            levelChoice_->addItem(cp1251::toQString(levels->get_Layer(i)->layerValues()->GetValueByName("LevelName")));
    levelChoice_->setCurrentIndex(0);
}

void TMapFind::Show(TMapPage *page, int x, int y)
{
    if (!window_) return;
    if (x < 0 && y < 0) {
        const QRect screen = toolwindows::ScreenAt(window_->pos());
        const QSize size = window_->frameGeometry().size();
        window_->move(screen.x() + (screen.width() - size.width()) / 2,
                      screen.y() + (screen.height() - size.height()) / 2);
    } else {
        window_->move(x, y);
    }
    SetPage(page);
    window_->show();
    criteria_->clear();
    pages_->setCurrentIndex(0);
}

TMapFind::Found TMapFind::Filter(const Found *previous, const std::string &criterion) const
{
    Found found;
    if (!page_) return found;
    // The choice is refreshed only with the page: a layer deleted since makes its entry name
    // no layer, and then nothing is searched.
    std::vector<TMapObjects *> layers;
    const int choice = layerChoice_->currentIndex();
    if (choice == 0) {
        for (int i = 0; i < page_->get_LayerCount(); ++i) layers.push_back(page_->get_Layer(i));
    } else if (choice > 0) {
        if (TMapObjects *layer = page_->get_Layer(choice - 1)) layers.push_back(layer);
    }
    for (const TMapObjects *layer : layers) {
        for (int i = 0; i < layer->get_Count(); ++i) {
            TMapObject *object = layer->get_MapObject(i);
            if (!contains(valueOf(*object, TMapObjects::ObjectName), criterion) &&
                !contains(valueOf(*object, TMapObjects::Caption), criterion))
                continue;
            if (previous) {
                const std::string owner = valueOf(*object, TMapObjects::Owner);
                const bool owned = std::any_of(previous->begin(), previous->end(), [&](const ComPtr<TMapObject> &p) {
                    const std::string name = valueOf(*p, TMapObjects::ObjectName);
                    return !name.empty() && name == owner;
                });
                if (!owned) continue;
            }
            found.emplace_back(object);
        }
    }
    return found;
}

void TMapFind::FindClick()
{
    if (!page_ || !window_) return;
    const std::vector<std::string> lines = linesOf(*criteria_);
    if (lines.empty()) return;
    found_ = Filter(nullptr, cp1251::toLower(lines[0]));
    for (size_t i = 1; i < lines.size(); ++i) {
        const Found previous = found_;
        found_ = Filter(&previous, cp1251::toLower(lines[i]));
    }
    results_->clear();
    for (const ComPtr<TMapObject> &object : found_) {
        std::string name = valueOf(*object, TMapObjects::ObjectName);
        if (name.empty()) name = valueOf(*object, TMapObjects::Caption);
        results_->addItem(cp1251::toQString(valueOf(*object, TMapObjects::Owner) + name));
    }
    pages_->setCurrentIndex(1);
}

void TMapFind::ResultDblClick()
{
    if (!page_ || !window_) return;
    const int index = results_->currentRow();
    if (index < 0 || index >= int(found_.size())) return;
    const TMapObject &object = *found_[size_t(index)];
    // An object deleted since the search is no longer on the page: there is nothing to show.
    if (object.page() != page_.get()) return;
    if (OnFocused)
        OnFocused(num::clampToI32(std::int64_t(object.x()) + object.captionDx),
                  num::clampToI32(std::int64_t(object.y()) + object.captionDy));
}
