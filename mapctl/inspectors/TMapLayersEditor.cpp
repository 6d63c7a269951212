#include "mapctl/inspectors/TMapLayersEditor.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "mapctl/inspectors/LayerDialogs.h"
#include "mapctl/inspectors/LayerListBox.h"
#include "platform/text/RtlText.h"
#include "platform/vcl/OwnerDrawMenu.h"
#include "platform/vcl/VclAlign.h"

#include <QMenu>
#include <QTabWidget>

namespace {

constexpr int kMenuWidthIncrement = 20;
constexpr char kLayerCaption[] = "Параметры нового слоя";
constexpr char kLevelCaption[] = "Параметры нового уровня";

QAction *addItem(QMenu *menu, const char *caption, std::function<void(QAction *)> run)
{
    QAction *action = menu->addAction(QString::fromUtf8(caption));
    QObject::connect(action, &QAction::triggered, action, [action, run] { run(action); });
    return action;
}

LayerTexts textsOf(const TObjectParam &values)
{
    return {values.GetValue(0), values.GetValue(1)};
}

void setTexts(TObjectParam &values, const LayerTexts &texts)
{
    values.SetValue(0, texts.key);
    values.SetValue(1, texts.name);
}

void selectRow(LayerListBox *list, int row)
{
    list->setCurrentRow(row >= 0 && row < list->count() ? row : -1);
    if (row < 0 || row >= list->count()) list->clearSelection();
}

} // namespace

TMapLayersEditor::TMapLayersEditor(QWidget *parent)
    : window_(new InspectorWindow(QString::fromUtf8("Слои"), parent)),
      layersList_(new LayerListBox),
      levelsList_(new LayerListBox),
      layerMenu_(new QMenu(window_)),
      levelMenu_(new QMenu(window_)),
      pageControl_(new QTabWidget(window_))
{
    vcl::SetAlign(pageControl_, vcl::alClient);
    pageControl_->addTab(layersList_, QString::fromUtf8("Слои"));
    pageControl_->addTab(levelsList_, QString::fromUtf8("Коммуникации"));
    vcl::Realign(window_);
    // The editor never switches tabs itself, so every change is the user's.
    QObject::connect(pageControl_, &QTabWidget::currentChanged, window_, [this] { PageChange(); });
    QObject::connect(layersList_, &LayerListBox::rowClicked, window_, [this] { layersClick(); });
    QObject::connect(layersList_, &LayerListBox::rowDoubleClicked, window_,
                     [this] { layersDoubleClick(); });
    QObject::connect(levelsList_, &LayerListBox::rowClicked, window_, [this] { levelsClick(); });
    QObject::connect(levelsList_, &LayerListBox::rowDoubleClicked, window_,
                     [this] { levelsDoubleClick(); });

    addItem(layerMenu_, "Новый слой", [this](QAction *) { newLayer(); });
    addItem(layerMenu_, "Удалить слой", [this](QAction *a) { deleteLayer(a); });
    addItem(layerMenu_, "Свойства", [this](QAction *) { layerProperties(); });
    addItem(layerMenu_, "Вверх", [this](QAction *a) { moveLayer(a, true); });
    addItem(layerMenu_, "Вниз", [this](QAction *a) { moveLayer(a, false); });
    addItem(levelMenu_, "Новый уровень", [this](QAction *) { newLevel(); });
    addItem(levelMenu_, "Удалить уровень", [this](QAction *a) { deleteLevel(a); });
    addItem(levelMenu_, "Скрытый/Доступный", [this](QAction *) { toggleLevelHidden(); });
    addItem(levelMenu_, "Свойства", [this](QAction *) { levelProperties(); });
    OwnerDrawMenuStyle::apply(layerMenu_, kMenuWidthIncrement);
    OwnerDrawMenuStyle::apply(levelMenu_, kMenuWidthIncrement);
    set_ReadOnly(false);
}

TMapLayersEditor::~TMapLayersEditor()
{
    delete window_.data();
}

TMapCommLevels *TMapLayersEditor::commLevels() const
{
    return page_ ? page_->commLevels() : nullptr;
}

void TMapLayersEditor::set_MapPage(TMapPage *page)
{
    page_ = ComPtr<TMapPage>(page);
    fillLayers();
    fillLevels();
}

void TMapLayersEditor::fillLayers()
{
    layersList_->clear();
    if (!page_) return;
    for (int i = 0; i < page_->get_LayerCount(); ++i) {
        const TMapObjects *layer = page_->get_Layer(i);
        layersList_->addLayer(layer->layerValues()->GetValue(TMapObjects::LayerName),
                              layer->Visible() ? LayerMark::Eye : LayerMark::None);
    }
    selectRow(layersList_, page_->currentLayerIndex());
}

void TMapLayersEditor::fillLevels()
{
    levelsList_->clear();
    const TMapCommLevels *levels = commLevels();
    if (!levels) return;
    for (int i = 0; i < levels->get_Count(); ++i) {
        const TMapComms *level = levels->get_Layer(i);
        const LayerMark mark = level->Hidden ? LayerMark::Exclamation
                               : level->Visible ? LayerMark::Eye
                                                : LayerMark::None;
        levelsList_->addLayer(level->layerValues()->GetValue(TMapComms::LevelName), mark);
    }
    selectRow(levelsList_, levels->CurrentLayerIndex);
}

bool TMapLayersEditor::get_Visible() const
{
    return window_ && window_->isVisible();
}

void TMapLayersEditor::set_Visible(bool visible)
{
    if (window_) window_->setVisible(visible);
}

void TMapLayersEditor::SetBounds(int left, int top)
{
    if (window_) window_->move(left, top);
}

void TMapLayersEditor::set_Align(int align)
{
    if (window_) window_->setAlign(align);
}

void TMapLayersEditor::set_ReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    layersList_->setPopupMenu(readOnly ? nullptr : layerMenu_);
    levelsList_->setPopupMenu(readOnly ? nullptr : levelMenu_);
}

int TMapLayersEditor::ActivePageIndex() const
{
    return pageControl_->currentIndex();
}

void TMapLayersEditor::set_Parent(QWidget *parent)
{
    if (window_) window_->setHost(parent);
}

void TMapLayersEditor::tellMapVisible(QObject *sender)
{
    fire(OnMapVisibleChange, sender);
    if (OnMapLayersVisibleChange) OnMapLayersVisibleChange();
}

void TMapLayersEditor::tellCommsVisible(QObject *sender)
{
    fire(OnCommsVisibleChange, sender);
    if (OnCommLayersVisibleChange) OnCommLayersVisibleChange();
}

void TMapLayersEditor::tellEditChange()
{
    fire(OnEditChange, pageControl_);
    if (OnPageChange) OnPageChange();
}

// ---- Lists -----------------------------------------------------------------------------------

void TMapLayersEditor::layersClick()
{
    if (!page_) return;
    page_->setCurrentLayerIndex(layersList_->currentRow());
    tellEditChange();
}

void TMapLayersEditor::layersDoubleClick()
{
    TMapObjects *layer = page_ ? page_->get_Layer(layersList_->currentRow()) : nullptr;
    if (!layer) return;
    layer->setVisible(!layer->Visible());
    const int row = layersList_->currentRow();
    fillLayers();
    selectRow(layersList_, row);
    tellMapVisible(layersList_);
}

void TMapLayersEditor::levelsClick()
{
    TMapCommLevels *levels = commLevels();
    if (!levels) return;
    levels->CurrentLayerIndex = levelsList_->currentRow();
    tellEditChange();
}

void TMapLayersEditor::levelsDoubleClick()
{
    TMapCommLevels *levels = commLevels();
    TMapComms *level = levels ? levels->get_Layer(levelsList_->currentRow()) : nullptr;
    if (!level || level->Hidden) return;
    level->Visible = level->Visible ? 0 : 1;
    const int row = levelsList_->currentRow();
    fillLevels();
    selectRow(levelsList_, row);
    tellCommsVisible(levelsList_);
}

void TMapLayersEditor::PageChange()
{
    if (page_) {
        page_->selectedObjects().clear();
        if (const TMapCommLevels *levels = commLevels())
            for (int i = 0; i < levels->get_Count(); ++i) levels->get_Layer(i)->selectedComms().clear();
        page_->Paint();
    }
    tellEditChange();
}

// ---- Layer menu ------------------------------------------------------------------------------

void TMapLayersEditor::newLayer()
{
    if (!page_) return;
    ComPtr<TMapPage> page = page_;
    LayerTexts texts{"ID_NEW_LAYER", "Layer" + rtl::IntToStr(page->get_LayerCount() + 1)};
    // The layer is made however the dialog closed, with the texts it offered then.
    editLayerTexts(dialogs_, kLayerCaption, texts);
    const int index = layersList_->currentRow() + 1;
    page->InsertLayer(index);
    if (TMapObjects *layer = page->get_Layer(index)) setTexts(*layer->layerValues(), texts);
    page->setCurrentLayerIndex(index);
    set_MapPage(page.get());
}

void TMapLayersEditor::deleteLayer(QAction *sender)
{
    if (!page_) return;
    if (page_->get_LayerCount() < 2) {
        inspectorMessage(dialogs_, "Удаление слоя", "Невозможно удалить единственный слой!", "OK",
                     "Отмена", "ICONWARNING");
        return;
    }
    const int index = layersList_->currentRow();
    const TMapObjects *layer = page_->get_Layer(index);
    if (!layer) return;
    if (layer->get_Count() > 0
        && inspectorMessage(dialogs_, "Удаление слоя",
                        "Удаляется слой, содержащий объекты! Продолжить?", "Да", "Нет",
                        "ICONQUESTION")
               != 1)
        return;
    ComPtr<TMapPage> page = page_;
    page->DeleteLayer(index);
    page->setCurrentLayerIndex(0);
    set_MapPage(page.get());
    tellMapVisible(sender);
}

void TMapLayersEditor::layerProperties()
{
    TMapObjects *layer = page_ ? page_->get_Layer(layersList_->currentRow()) : nullptr;
    if (!layer) return;
    LayerTexts texts = textsOf(*layer->layerValues());
    if (editLayerTexts(dialogs_, kLayerCaption, texts) == 1) setTexts(*layer->layerValues(), texts);
    set_MapPage(page_.get());
}

void TMapLayersEditor::moveLayer(QAction *sender, bool up)
{
    if (!page_ || !page_->get_Layer(layersList_->currentRow())) return;
    ComPtr<TMapPage> page = page_;
    const int index = layersList_->currentRow();
    // A higher index is drawn later, over the others: "up".
    const std::int64_t moved = up ? page->MoveLayerDown(index) : page->MoveLayerUp(index);
    page->setCurrentLayerIndex(std::int32_t(moved));
    set_MapPage(page.get());
    tellMapVisible(sender);
}

// ---- Level menu ------------------------------------------------------------------------------

void TMapLayersEditor::newLevel()
{
    TMapCommLevels *levels = commLevels();
    if (!levels) return;
    ComPtr<TMapPage> page = page_;
    LayerTexts texts{"ID_NEW_LEVEL", "Level" + rtl::IntToStr(levels->get_Count() + 1)};
    editLayerTexts(dialogs_, kLevelCaption, texts);
    const int index = levelsList_->currentRow() + 1;
    levels->Insert(index);
    if (TMapComms *level = levels->get_Layer(index)) setTexts(*level->layerValues(), texts);
    levels->CurrentLayerIndex = index;
    set_MapPage(page.get());
}

void TMapLayersEditor::deleteLevel(QAction *sender)
{
    TMapCommLevels *levels = commLevels();
    const int index = levelsList_->currentRow();
    const TMapComms *level = levels ? levels->get_Layer(index) : nullptr;
    if (!level) return;
    if (level->get_Count() > 0
        && inspectorMessage(dialogs_, "Удаление уровня коммуникаций",
                        "Удаляется уровень, содержащий объекты! Продолжить?", "Да", "Нет",
                        "ICONQUESTION")
               != 1)
        return;
    ComPtr<TMapPage> page = page_;
    levels->Delete(index);
    levels->CurrentLayerIndex = levels->get_Count() - 1;
    set_MapPage(page.get());
    tellCommsVisible(sender);
}

void TMapLayersEditor::toggleLevelHidden()
{
    TMapCommLevels *levels = commLevels();
    TMapComms *level = levels ? levels->get_Layer(levelsList_->currentRow()) : nullptr;
    if (!level) return;
    level->Hidden = level->Hidden ? 0 : 1;
    set_MapPage(page_.get());
}

void TMapLayersEditor::levelProperties()
{
    TMapCommLevels *levels = commLevels();
    TMapComms *level = levels ? levels->get_Layer(levelsList_->currentRow()) : nullptr;
    if (!level) return;
    LayerTexts texts = textsOf(*level->layerValues());
    if (editLayerTexts(dialogs_, kLevelCaption, texts) == 1) setTexts(*level->layerValues(), texts);
    set_MapPage(page_.get());
}
