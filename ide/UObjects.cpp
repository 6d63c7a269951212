#include "ide/UObjects.h"
#include "ide/WindowPlacement.h"

#include "dialogs/TKivDialogs.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapScriptData.h"
#include "codeedit/KivQuillpad.h"
#include "ide/Environment.h"
#include "ide/UMapForm.h"
#include "ide/UQuillpad.h"
#include "platform/com/ComPtr.h"
#include "platform/kivdialogs/DataBlock.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/BorderStyle.h"
#include "platform/vcl/PageControl.h"
#include "platform/text/RtlText.h"
#include "platform/vcl/OwnerDrawMenu.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace {

std::string cp(const char *utf8) { return cp1251::fromUtf8(utf8); }
std::string pasted(std::string_view text) { return TKivDialogs::DescriptionText(text); }

// What a tree node shows, kept in the node: the kind and the (uncounted) script object, and
// for an item the menu or item whose list holds it (the node above it only down to the
// depth the tree shows as such).
enum NodeRole { KindRole = Qt::UserRole, ObjectRole, OwnerKindRole, OwnerRole };
enum NodeKind { MenuNode = 1, ItemNode = 2 };

QVariant pointerData(const void *object) { return QVariant::fromValue(reinterpret_cast<quintptr>(object)); }

QColor fromColorRef(unsigned c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

// The function list's rows in their own colour and weight.
class FunctionDelegate : public QStyledItemDelegate {
public:
    explicit FunctionDelegate(const TObjectsForm &form, QObject *parent)
        : QStyledItemDelegate(parent), form_(form)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const TObjectsForm::EntryLook look = form_.functionLook(index.row(), selected);
        QFont font = option.font;
        font.setBold(look.bold);
        painter->setFont(font);
        painter->setPen(fromColorRef(look.colour));
        painter->drawText(option.rect.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        painter->restore();
    }

private:
    const TObjectsForm &form_;
};

QIcon glyphIcon(const TBitmap *glyph)
{
    if (!glyph || glyph->isEmpty()) return QIcon();
    const QImage &image = glyph->image();
    QPixmap pixmap = QPixmap::fromImage(image);
    // The pixel at (15, 15) is the see-through colour.
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(15, 15), Qt::MaskInColor)));
    return QIcon(pixmap);
}

// The text entered in a 256-byte field, "" when the block lacks it.
std::string blockText(const kivdialogs::DataBlock &block, int offset)
{
    return block.text(offset).value_or(std::string());
}

} // namespace

TMapMenu *NodeMenu(const QTreeWidgetItem *node)
{
    if (!node || node->data(0, KindRole).toInt() != MenuNode) return nullptr;
    return reinterpret_cast<TMapMenu *>(node->data(0, ObjectRole).value<quintptr>());
}

TMapMenuItem *NodeItem(const QTreeWidgetItem *node)
{
    if (!node || node->data(0, KindRole).toInt() != ItemNode) return nullptr;
    return reinterpret_cast<TMapMenuItem *>(node->data(0, ObjectRole).value<quintptr>());
}

MenuItemList *NodeOwnerList(const QTreeWidgetItem *node)
{
    if (!NodeItem(node)) return nullptr;
    const auto owner = node->data(0, OwnerRole).value<quintptr>();
    if (node->data(0, OwnerKindRole).toInt() == MenuNode) return &reinterpret_cast<TMapMenu *>(owner)->items();
    return &reinterpret_cast<TMapMenuItem *>(owner)->items();
}

namespace {

// The list of `menus` that holds `item`, at any depth; none once the item left them.
MenuItemList *listHolding(TMapMenus &menus, const TMapMenuItem *item)
{
    std::vector<MenuItemList *> lists;
    for (int m = 0; m < menus.get_Count(); ++m) lists.push_back(&menus.get_Menu(m)->items());
    while (!lists.empty()) {
        MenuItemList *list = lists.back();
        lists.pop_back();
        if (list->IndexOf(item) >= 0) return list;
        for (int i = 0; i < list->get_Count(); ++i) lists.push_back(&list->get_Items(i)->items());
    }
    return nullptr;
}

} // namespace

// The menu or menu item of a tree node, held across a modal dialog: counted, so that neither
// it nor its address goes while the dialog runs; after the dialog it counts only while the
// document's menus still hold it.
class TObjectsForm::HeldMenuEntry {
public:
    explicit HeldMenuEntry(const QTreeWidgetItem *node) : menu_(NodeMenu(node)), item_(NodeItem(node)) {}

    TMapMenu *menu(TMapScriptData *data) const
    {
        return menu_ && data && data->Menus()->IndexOf(menu_.get()) >= 0 ? menu_.get() : nullptr;
    }
    TMapMenuItem *item(TMapScriptData *data) const { return ownerList(data) ? item_.get() : nullptr; }
    // The list that holds the item.
    MenuItemList *ownerList(TMapScriptData *data) const
    {
        return item_ && data ? listHolding(*data->Menus(), item_.get()) : nullptr;
    }

private:
    ComPtr<TMapMenu> menu_;
    ComPtr<TMapMenuItem> item_;
};

TObjectsForm::TObjectsForm(const TKivDialogs &dialogs, QWidget *owner)
    : QWidget(owner, vcl::ToolWindowBorder), dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("Объекты"));
    // Hints show while another window of the program is the active one, as the class library's do.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // 150 wide, or as wide as the title bar needs to show the title.
    setMinimumSize(std::max(150, vcl::TitleBarWidth(windowTitle())), 300);
    PageControl1 = new vcl::PageControl(this);
    PageControl1->setMinimumWidth(125);
    MenuTree = new QTreeWidget;
    MenuTree->setHeaderHidden(true);
    MenuTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MenuTree->setDragEnabled(false);
    MenuTree->viewport()->installEventFilter(this);
    FuncList = new QListWidget;
    FuncList->setItemDelegate(new FunctionDelegate(*this, FuncList));
    FormList = new QListWidget;
    PageControl1->addTab(MenuTree, QStringLiteral("Меню"));
    PageControl1->addTab(FuncList, QStringLiteral("Функции"));
    PageControl1->addTab(FormList, QStringLiteral("Формы"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);

    connect(MenuTree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *node) {
        if (TMapMenu *menu = NodeMenu(node)) menu->expanded = true;
        if (TMapMenuItem *item = NodeItem(node)) item->expanded = true;
    });
    connect(MenuTree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *node) {
        if (TMapMenu *menu = NodeMenu(node)) menu->expanded = false;
        if (TMapMenuItem *item = NodeItem(node)) item->expanded = false;
    });
    connect(MenuTree, &QTreeWidget::itemDoubleClicked, this, [this] { MenuTreeDblClick(); });
    connect(FuncList, &QListWidget::itemDoubleClicked, this, [this] { FuncListDblClick(); });
    connect(FormList, &QListWidget::itemDoubleClicked, this, [this] { FormListDblClick(); });
    buildPopups();
    FormCreate();
}

TObjectsForm::~TObjectsForm()
{
    if (&Environment::instance().objects() == this) Environment::instance().setObjects(nullptr);
}

void TObjectsForm::FormCreate()
{
    const QRect screen = placement::AvailableScreen(this);
    int mainHeight = 0;
    if (TQuillpad *main = Environment::instance().main) mainHeight = placement::FrameHeight(*main);
    placement::SetFrameGeometry(*this, placement::ObjectsBounds(screen, mainHeight, placement::OuterMinimumSize(*this)), screen);
}

void TObjectsForm::buildPopups()
{
    const auto add = [this](QMenu *menu, const char *caption, void (TObjectsForm::*handler)()) {
        connect(menu->addAction(QString::fromUtf8(caption)), &QAction::triggered, this, handler);
    };
    MenuPopup = new QMenu(this);
    add(MenuPopup, "Добавить меню", &TObjectsForm::N1Click);
    add(MenuPopup, "Удалить меню", &TObjectsForm::N2Click);
    MenuPopup->addSeparator();
    add(MenuPopup, "Добавить пункт", &TObjectsForm::N4Click);
    add(MenuPopup, "Удалить пункт", &TObjectsForm::N5Click);
    add(MenuPopup, "Загрузить пиктограмму", &TObjectsForm::N10Click);
    MenuPopup->addSeparator();
    add(MenuPopup, "Свойства", &TObjectsForm::N7Click);
    FuncPopup = new QMenu(this);
    add(FuncPopup, "Добавить функцию", &TObjectsForm::N8Click);
    add(FuncPopup, "Удалить функцию", &TObjectsForm::N9Click);
    FormPopup = new QMenu(this);
    add(FormPopup, "Новая форма", &TObjectsForm::N11Click);
    add(FormPopup, "Удалить форму", &TObjectsForm::N12Click);
    FormPopup->addSeparator();
    add(FormPopup, "Свойства", &TObjectsForm::N14Click);
    const std::array<std::pair<QWidget *, QMenu *>, 3> owners{
        {{MenuTree, MenuPopup}, {FuncList, FuncPopup}, {FormList, FormPopup}}};
    for (auto [widget, menu] : owners) {
        OwnerDrawMenuStyle::apply(menu, 20);
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this, [widget, menu](const QPoint &p) {
            menu->popup(widget->mapToGlobal(p));
        });
    }
}

TMapScriptData *TObjectsForm::scriptData() const
{
    if (data_) return data_;
    const TMapWin *editor = Environment::instance().editor;
    return editor ? editor->document()->scriptData() : nullptr;
}

// ---- Showing the script data ----

void TObjectsForm::AddScriptAddedFunction(const std::string &name)
{
    ScriptAddedFunctions.push_back(name);
}

void TObjectsForm::Refresh()
{
    FillFunctionList();
    FillMenuTree();
    FillFormList();
}

void TObjectsForm::addItemNodes(QTreeWidgetItem *root, TMapMenu &menu)
{
    // One entry per list being filled, never the call stack: a menu may be nested to any depth.
    struct Level {
        QTreeWidgetItem *node; // where the list's items hang
        int ownerKind;
        const void *owner;
        const MenuItemList *list;
        int depth; // of the list's items: 1 for the menu's own
        int next = 0;
    };
    std::vector<Level> levels{{root, MenuNode, &menu, &menu.items(), 1}};
    const QString flatHint = QStringLiteral("Пункты глубже %1 уровней показаны одним списком; "
                                            "в квадратных скобках — уровень пункта")
                                 .arg(kMenuTreeDepth);
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next >= level.list->get_Count()) {
            levels.pop_back();
            continue;
        }
        TMapMenuItem *item = level.list->get_Items(level.next++);
        const int depth = level.depth;
        QTreeWidgetItem *under = level.node;
        // The tree's own walks (painting, layout, destruction) recurse once per level: the
        // items below the deepest level shown as such follow it in one list, with their level.
        const bool listed = depth > kMenuTreeDepth || (depth == kMenuTreeDepth && item->get_Count() > 0);
        QString text = cp1251::toQString(item->Caption);
        if (listed) text = QStringLiteral("[%1] ").arg(depth) + text;
        auto *node = new QTreeWidgetItem(under, {text});
        if (listed) node->setToolTip(0, flatHint);
        node->setData(0, KindRole, ItemNode);
        node->setData(0, ObjectRole, pointerData(item));
        node->setData(0, OwnerKindRole, level.ownerKind);
        node->setData(0, OwnerRole, pointerData(level.owner));
        node->setIcon(0, glyphIcon(item->get_Glyph()));
        if (item->get_Count() > 0)
            levels.push_back({depth < kMenuTreeDepth ? node : under, ItemNode, item, &item->items(), depth + 1});
    }
}

void TObjectsForm::FillMenuTree()
{
    DragNode = nullptr;
    dragging_ = false;
    MenuTree->clear();
    const TMapScriptData *data = scriptData();
    if (!data) return;
    const QIcon menuIcon = style()->standardIcon(QStyle::SP_FileDialogListView);
    const TMapMenus *menus = data->Menus();
    // The nodes are made apart from the tree and given to it at once.
    QList<QTreeWidgetItem *> roots;
    for (int m = 0; m < menus->get_Count(); ++m) {
        TMapMenu *menu = menus->get_Menu(m);
        auto *root = new QTreeWidgetItem(QStringList{cp1251::toQString(menu->get_Name())});
        root->setData(0, KindRole, MenuNode);
        root->setData(0, ObjectRole, pointerData(menu));
        root->setIcon(0, menuIcon);
        addItemNodes(root, *menu);
        roots.append(root);
    }
    MenuTree->addTopLevelItems(roots);
    // Expanding needs the tree; a node opens as its menu or item was left.
    for (QTreeWidgetItemIterator it(MenuTree); *it; ++it) {
        QTreeWidgetItem *node = *it;
        if (node->childCount() == 0) continue;
        if (const TMapMenu *menu = NodeMenu(node)) node->setExpanded(menu->expanded);
        else if (const TMapMenuItem *item = NodeItem(node)) node->setExpanded(item->expanded);
    }
}

void TObjectsForm::FillFunctionList()
{
    FuncList->clear();
    const TMapScriptData *data = scriptData();
    if (!data) return;
    const TMapFunctions *functions = data->Functions();
    for (int i = 0; i < functions->get_Count(); ++i)
        FuncList->addItem(cp1251::toQString(functions->get_Items(i)->Name));
}

void TObjectsForm::FillFormList()
{
    FormList->clear();
    const TMapScriptData *data = scriptData();
    if (!data) return;
    const TMapForms *forms = data->Forms();
    for (int i = 0; i < forms->get_Count(); ++i)
        FormList->addItem(cp1251::toQString(forms->get_Form(i)->get_Name()));
}

TObjectsForm::EntryLook TObjectsForm::functionLook(int index, bool selected) const
{
    const QListWidgetItem *entry = FuncList->item(index);
    const std::string name = entry ? cp1251::fromQString(entry->text()) : std::string();
    const bool added = std::find(ScriptAddedFunctions.begin(), ScriptAddedFunctions.end(), name)
                       != ScriptAddedFunctions.end();
    const TMapScriptData *data = scriptData();
    const TMapFunction *function =
        data ? data->Functions()->get_Items(data->Functions()->IndexOfName(name)) : nullptr;
    return {added ? 0x0000CFu : selected ? 0xFFFFFFu : 0u, function && !function->Body.empty()};
}

void TObjectsForm::SelectFunction(const std::string &name)
{
    const QList<QListWidgetItem *> found =
        FuncList->findItems(cp1251::toQString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty()) FuncList->setCurrentItem(found.first());
}

void TObjectsForm::RepaintFunctionList() { FuncList->viewport()->update(); }

// ---- Opening ----

void TObjectsForm::FuncListDblClick()
{
    const QListWidgetItem *entry = FuncList->currentItem();
    TMapWin *editor = Environment::instance().editor;
    const TMapScriptData *data = scriptData();
    if (!entry || !editor || !data) return;
    editor->OpenFunction(data->Functions()->IndexOfName(cp1251::fromQString(entry->text())));
}

void TObjectsForm::FormListDblClick()
{
    if (const QListWidgetItem *entry = FormList->currentItem())
        Environment::instance().designer().EditForm(cp1251::fromQString(entry->text()));
}

void TObjectsForm::MenuTreeDblClick()
{
    const TMapMenuItem *item = NodeItem(selectedNode());
    TMapScriptData *data = scriptData();
    if (!item || item->Function.empty() || !data) return;
    DragNode = nullptr;
    dragging_ = false;
    TMapFunctions *functions = data->Functions();
    // A handler that names no function yet gets one of that name, so the item opens the
    // function it runs.
    if (functions->IndexOfName(item->Function) < 0 && functions->IsValidName(item->Function)) {
        functions->Add(item->Function);
        FillFunctionList();
    }
    const QList<QListWidgetItem *> found =
        FuncList->findItems(cp1251::toQString(item->Function), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty()) return;
    FuncList->setCurrentItem(found.first());
    FuncListDblClick();
    PageControl1->setCurrentIndex(FunctionsPage);
}

// ---- Dragging items ----

bool TObjectsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != MenuTree->viewport()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) break;
        QTreeWidgetItem *node = MenuTree->itemAt(mouse->position().toPoint());
        DragNode = NodeItem(node) ? node : nullptr;
        dragging_ = false;
        pressPoint_ = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (DragNode && (mouse->buttons() & Qt::LeftButton)
            && (mouse->position().toPoint() - pressPoint_).manhattanLength() >= 10)
            dragging_ = true;
        if (dragging_) return true;
        break;
    }
    case QEvent::MouseButtonRelease:
        if (dragging_) {
            dragging_ = false;
            MenuTreeDragDrop(MenuTree->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TObjectsForm::MenuTreeDragDrop(QTreeWidgetItem *target)
{
    TMapMenuItem *dragged = NodeItem(DragNode);
    if (!dragged || !target || target == DragNode) return;
    TMapMenuItem *targetItem = NodeItem(target);
    if (targetItem && dragged->items().Reaches(targetItem)) return;
    MenuItemList *from = NodeOwnerList(DragNode), *to = NodeOwnerList(target);
    if (targetItem && from && to) {
        const int at = from->IndexOf(dragged);
        // The list's reference moves with the item; Insert adds its own. An item the target's
        // list does not take goes back where it was.
        if (TMapMenuItem *taken = from->Extract(dragged)) {
            if (!to->Insert(to->IndexOf(targetItem), taken)) from->Insert(at, taken);
            taken->Release();
        }
    }
    FillMenuTree();
    FillFunctionList();
}

// ---- Dialogs ----

QTreeWidgetItem *TObjectsForm::selectedNode() const
{
    QTreeWidgetItem *node = MenuTree->currentItem();
    return node && node->isSelected() ? node : nullptr;
}

void TObjectsForm::warn(const char *captionUtf8, const char *textUtf8) const
{
    dialogs_.MsgBox(cp(captionUtf8), cp(textUtf8), "ICONWARNING");
}

int TObjectsForm::askDelete(const char *captionUtf8, const std::string &text, const char *yesUtf8,
                            const char *noUtf8) const
{
    return dialogs_.MsgBox(cp(captionUtf8), text, cp(yesUtf8), cp(noUtf8), 255,
                           TKivDialogs::clBtnFace, "ICONWARNING");
}

void TObjectsForm::N1Click()
{
    TMapScriptData *data = scriptData();
    if (!data) return;
    std::array<std::uint8_t, kivdialogs::DataBlock::kTextFieldSize> block{};
    // The result is not looked at: an empty name is refused below, with its message.
    dialogs_.FreeDialog(cp("Новыое меню"),
                        cp("{OKBUTTON(1,115,60,70,20,0,Ok) LABEL(10,20,0,0,0,Имя меню: ) "
                           "EDIT(0,70,20,200,0,0,0) }"),
                        block, 300, 120);
    // The document may have been replaced while the dialog ran.
    data = scriptData();
    if (!data) return;
    const std::string name = blockText(kivdialogs::DataBlock(block.data(), int(block.size())), 0);
    TMapMenus *menus = data->Menus();
    if (menus->IsValidMenuName(name)) menus->get_Menu(menus->Add())->set_Name(name);
    else warn("Неверный параметр", "Меню с таким именем уже существует или имя недопустимое!");
    FillMenuTree();
}

void TObjectsForm::N2Click()
{
    const HeldMenuEntry held(selectedNode());
    const TMapMenu *menu = held.menu(scriptData());
    if (menu
        && askDelete("Удаление меню", cp("Меню с именем\r\n") + menu->get_Name() + cp("\r\nбудет удалено. Продолжить?"),
                     "Ok", "Отмена") == 1)
        if (TMapScriptData *data = scriptData(); held.menu(data)) data->Menus()->Delete(data->Menus()->IndexOf(menu));
    FillMenuTree();
}

void TObjectsForm::N4Click()
{
    const QTreeWidgetItem *node = selectedNode();
    if (!scriptData() || !node) return;
    const HeldMenuEntry held(node);
    std::array<std::uint8_t, 2 * kivdialogs::DataBlock::kTextFieldSize> bytes{};
    if (dialogs_.FreeDialog(cp("Новый пункт меню"),
                            cp("{OKBUTTON(1,115,60,70,20,0,Ok) LABEL(10,10,0,0,0,Имя: ) "
                               "EDIT(0,100,10,170,0,0,0)LABEL(10,30,0,0,0,Заголовок: ) "
                               "EDIT(256,100,30,170,0,0,0) }"),
                            bytes, 300, 120)
        != 1)
        return;
    const kivdialogs::DataBlock block(bytes.data(), int(bytes.size()));
    const std::string name = blockText(block, 0);
    const std::string caption = blockText(block, 256);
    // What the item was to go under may have left the document while the dialog ran.
    TMapScriptData *data = scriptData();
    TMapMenuItem *item = held.item(data);
    TMapMenu *menu = held.menu(data);
    if (!item && !menu) {
        FillMenuTree();
        return;
    }
    if (item) item->expanded = true;
    if (menu) menu->expanded = true;
    if (data->Menus()->IsValidItemName(name)) {
        TMapMenuItem *added = item ? item->get_Items(item->Add(caption)) : menu->get_Items(menu->Add(caption));
        added->set(&TMapMenuItem::Name, name);
    } else {
        warn("Неверные параметры", "Пункт с таким именем уже существует или имя недопустимое!");
    }
    FillMenuTree();
    FillFunctionList();
}

void TObjectsForm::N5Click()
{
    const HeldMenuEntry held(selectedNode());
    const TMapMenuItem *item = held.item(scriptData());
    if (!item) return;
    if (askDelete("Удаление пункта меню",
                  cp("Пункт меню с именем\r\n") + item->Name + cp("\r\nбудет удален. Продолжить?"), "Ok",
                  "Отмена")
        != 1)
        return;
    if (MenuItemList *owner = held.ownerList(scriptData())) owner->Delete(owner->IndexOf(item));
    FillMenuTree();
}

void TObjectsForm::N10Click()
{
    if (const HeldMenuEntry held(selectedNode()); held.item(scriptData())) {
        const QString file = ChoosePicture
                                 ? ChoosePicture()
                                 : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                QStringLiteral("Bitmaps (*.bmp)"));
        if (TMapMenuItem *item = held.item(scriptData()); item && !file.isEmpty()) item->LoadGlyph(file);
    }
    FillMenuTree();
}

void TObjectsForm::N7Click()
{
    const HeldMenuEntry held(selectedNode());
    TMapScriptData *data = scriptData();
    TMapMenuItem *item = held.item(data);
    if (!item) {
        FillMenuTree();
        FillFunctionList();
        return;
    }
    const TMapFunctions *functions = data->Functions();
    // The handlers offered: the functions without parameters, then "" to take the item's
    // handler away (this dialog is the only place to do so); none of them when none fits.
    std::vector<std::string> choices;
    for (int i = 0; i < functions->get_Count(); ++i)
        if (const TMapFunction *f = functions->get_Items(i); f->Params.empty()) choices.push_back(f->Name);
    if (!choices.empty()) choices.emplace_back();
    const std::string itemsText = TKivDialogs::ComboBoxItems(choices);

    std::vector<std::uint8_t> bytes(ItemBlockSize);
    kivdialogs::DataBlock block(bytes.data(), ItemBlockSize);
    block.setText(0, item->Name);
    block.setText(256, item->Caption);
    const std::string shownName = blockText(block, 0), shownCaption = blockText(block, 256);
    const TBitmap *glyph = item->get_Glyph();
    block.setInteger(NoIconOffset, glyph ? 0 : 1);
    block.setInteger(IconOffset, 16);
    block.setInteger(IconOffset + 4, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            block.setInteger(IconOffset + 8 + 4 * (y * 16 + x),
                             std::int32_t(glyph ? glyph->Pixel(x, y) : 0xFFFFFF));
    const auto chosen = std::find(choices.begin(), choices.end(), item->Function);
    block.setInteger(HandlerIndexOffset, chosen == choices.end() ? -1 : int(chosen - choices.begin()));
    block.setInteger(NewHandlerOffset, 0);
    const std::string description =
        cp("{OKBUTTON(1,115,190,70,20,0,Ok) LABEL(10,10,0,0,0,Имя: ) EDIT(0,100,10,170,0,0,0)"
           "LABEL(10,30,0,0,0,Заголовок: ) EDIT(256,100,30,170,0,0,0) "
           "GROUPBOX(7,60,280,40,-2147483633,-2147483640,Пиктограмма) {IMAGE(772,10,15,16,16,0) "
           "CHECKBOX(768,50,16,110,17,-2147483640,Нет пиктограммы)}"
           "GROUPBOX(7,105,280,80,-2147483633,-2147483640,Обработчик) {COMBOBOX(1804,10,20,260,22,0,0")
        + itemsText + cp(")CHECKBOX(1808,10,50,0,0,0,Новый: ) EDIT(512,70,50,200,0,0,0) }}");
    if (dialogs_.FreeDialog(cp("Свойства пункта меню"), description, bytes, 300, 240) != 1) return;
    // The item, or the whole document, may have gone while the dialog ran.
    data = scriptData();
    if (!held.item(data)) {
        FillMenuTree();
        FillFunctionList();
        return;
    }

    // A text field holds 255 bytes: a text the user left as shown keeps its whole value.
    const std::string name = blockText(block, 0);
    if (name != shownName && name != item->Name) {
        if (data->Menus()->IsValidItemName(name)) item->set(&TMapMenuItem::Name, name);
        else warn("Неверный параметр", "Пункт меню с таким именем уже существует или имя недопустимое!");
    }
    const std::string caption = blockText(block, 256);
    if (caption != shownCaption && !caption.empty()) item->set(&TMapMenuItem::Caption, caption);
    if (block.integer(NoIconOffset).value_or(0) == 1) item->LoadGlyph(QString());

    const std::string newHandler = blockText(block, NewHandlerNameOffset);
    std::string handler;
    if (block.integer(NewHandlerOffset).value_or(0) == 0 || newHandler.empty()) {
        const int index = block.integer(HandlerIndexOffset).value_or(-1);
        if (index >= 0 && index < int(choices.size())) handler = choices[std::size_t(index)];
    } else if (data->Functions()->IsValidName(newHandler) && data->Functions()->Add(newHandler) >= 0) {
        handler = newHandler;
    } else {
        warn("Неверные параметры", "Пункт с таким именем уже существует или имя недопустимое!");
    }
    item->set(&TMapMenuItem::Function, handler);
    FillMenuTree();
    FillFunctionList();
}

void TObjectsForm::N8Click()
{
    TMapScriptData *data = scriptData();
    if (!data) return;
    std::array<std::uint8_t, 2 * kivdialogs::DataBlock::kTextFieldSize> bytes{};
    if (dialogs_.FreeDialog(cp("Новая функция"),
                            cp("{OKBUTTON(1,115,60,70,20,0,Ok) LABEL(10,10,0,0,0,Имя: ) "
                               "EDIT(0,100,10,170,0,0,0)LABEL(10,30,0,0,0,Параметры: ) "
                               "EDIT(256,100,30,170,0,0,0) }"),
                            bytes, 300, 120)
        != 1)
        return;
    data = scriptData();
    if (!data) return;
    const kivdialogs::DataBlock block(bytes.data(), int(bytes.size()));
    TMapFunctions *functions = data->Functions();
    const std::string name = blockText(block, 0);
    const int added = functions->IsValidName(name) ? functions->Add(name) : -1;
    if (added >= 0) functions->get_Items(added)->set(&TMapFunction::Params, blockText(block, 256));
    else warn("Неверные параметры", "Пункт с таким именем уже существует или имя недопустимое!");
    FillFunctionList();
}

void TObjectsForm::emptyCodePage()
{
    if (TMapWin *editor = Environment::instance().editor) {
        editor->CodeEditor->set_Title(std::string());
        editor->CodeEditor->set_SubTitle(std::string());
        editor->CodeEditor->set_Body("");
        editor->CurrentFunction.clear();
    }
}

void TObjectsForm::N9Click()
{
    const QListWidgetItem *entry = FuncList->currentItem();
    if (!scriptData() || !entry) return;
    const std::string name = cp1251::fromQString(entry->text());
    if (askDelete("Удаление функции", cp("Функция с именем\r\n") + name + cp("\r\nбудет удалена. Продолжить?"),
                  "Да", "Нет")
        != 1)
        return;
    TMapScriptData *data = scriptData();
    if (!data) return;
    data->Functions()->Delete(data->Functions()->IndexOfName(name));
    FillFunctionList();
    emptyCodePage();
}

int TObjectsForm::formDialog(const std::string &description, std::string &name, std::string &caption,
                             std::int32_t &typeIndex, std::int32_t &width, std::int32_t &height) const
{
    std::array<std::uint8_t, 2 * kivdialogs::DataBlock::kTextFieldSize + 12> bytes{};
    kivdialogs::DataBlock block(bytes.data(), int(bytes.size()));
    block.setText(0, name);
    block.setText(256, caption);
    block.setInteger(512, typeIndex);
    block.setInteger(516, width);
    block.setInteger(520, height);
    const std::string shownName = blockText(block, 0), shownCaption = blockText(block, 256);
    const int result = dialogs_.FreeDialog(cp("Новая форма"), description, bytes, 300, 180);
    // A text field holds 255 bytes: a text the user left as shown keeps its whole value.
    if (std::string entered = blockText(block, 0); entered != shownName) name = std::move(entered);
    if (std::string entered = blockText(block, 256); entered != shownCaption) caption = std::move(entered);
    typeIndex = block.integer(512).value_or(-1);
    // The number boxes hold the sizes to their ranges; a block is held to them as well.
    width = std::clamp(block.integer(516).value_or(100), 100, 640);
    height = std::clamp(block.integer(520).value_or(30), 30, 480);
    return result;
}

void TObjectsForm::N11Click()
{
    TMapScriptData *data = scriptData();
    if (!data) return;
    std::string name, caption;
    std::int32_t typeIndex = 1, width = 300, height = 200;
    if (formDialog(cp("{OKBUTTON(1,115,125,70,20,0,Ok) LABEL(10,10,0,0,0,Имя: ) EDIT(0,100,10,170,0,0,0)"
                      "LABEL(10,30,0,0,0,Заголовок: ) EDIT(256,100,30,170,0,0,0)LABEL(10,50,0,0,0,Тип: )  "
                      "COMBOBOX(512,100,50,170,0,0,0,HTML форма,Обычная форма) LABEL(10,75,0,0,0,Ширина: ) "
                      "NUMBOX(516,100,75,70,0,0,0,100,640)LABEL(10,95,0,0,0,Высота: ) "
                      "NUMBOX(520,100,95,70,0,0,0,30,480) }"),
                   name, caption, typeIndex, width, height)
        != 1)
        return;
    data = scriptData();
    if (!data) return;
    TMapForms *forms = data->Forms();
    const int added = forms->IsValidName(name) ? forms->Add(name, typeIndex + 1) : -1;
    if (TMapForm *form = forms->get_Form(added); form && added >= 0) {
        form->set_Caption(caption);
        form->SetBounds(-1, -1, width, height);
    } else {
        warn("Неверные параметры", "Форма с таким именем уже существует или имя недопустимое!");
    }
    FillFormList();
}

void TObjectsForm::N14Click()
{
    TMapScriptData *data = scriptData();
    const QListWidgetItem *entry = FormList->currentItem();
    // Counted, so that the form and its address stay while the dialog runs.
    const ComPtr<TMapForm> form(data && entry ? data->Forms()->FormByName(cp1251::fromQString(entry->text())) : nullptr);
    if (!form) return;
    const std::string formName = form->get_Name();
    // The designer's work on the form is stored first, so the dialog shows the size it has,
    // and what is typed there is what the form keeps.
    Environment::instance().designer().ApplyForm(formName);
    const std::int32_t type = form->get_Type();
    const char *typeText = type == 1 ? "HTML форма" : type == 2 ? "Обычная форма" : "Неопределен";
    std::string name = form->get_Name(), caption = form->get_Caption();
    std::int32_t typeIndex = type - 1, width = form->bounds().Width,
                 height = form->bounds().Height;
    const std::string description =
        cp("{OKBUTTON(1,115,125,70,20,0,Ok) LABEL(10,10,0,0,0,Имя: ) LABEL(100,10,0,0,0,") + pasted(name)
        + cp(")LABEL(10,50,0,0,0,Заголовок: ) EDIT(256,100,50,170,0,0,0)LABEL(10,30,0,0,0,Тип: )  "
             "LABEL(100,30,0,0,0,")
        + cp(typeText)
        + cp(") LABEL(10,75,0,0,0,Ширина: ) NUMBOX(516,100,75,70,0,0,0,100,640)LABEL(10,95,0,0,0,Высота: ) "
             "NUMBOX(520,100,95,70,0,0,0,30,480) }");
    if (formDialog(description, name, caption, typeIndex, width, height) != 1) return;
    // Written only while the document shown still holds the form.
    data = scriptData();
    if (!data || data->Forms()->FormByName(formName) != form.get()) {
        FillFormList();
        return;
    }
    form->set_Caption(caption);
    form->SetBounds(-1, -1, width, height);
    FillFormList();
    Environment::instance().designer().EditForm(formName);
}

void TObjectsForm::N12Click()
{
    const QListWidgetItem *entry = FormList->currentItem();
    if (!scriptData() || !entry) return;
    const std::string name = cp1251::fromQString(entry->text());
    if (askDelete("Удаление формы", cp("Форма с именем\r\n") + name + cp("\r\nбудет удалена. Продолжить?"),
                  "Да", "Нет")
        != 1)
        return;
    TMapScriptData *data = scriptData();
    if (!data) return;
    TMapWin *editor = Environment::instance().editor;
    // The designer lets go of the form before it is deleted.
    if (editor && editor->CurrentForm == name) Environment::instance().designer().EditForm(std::string());
    data->Forms()->Delete(data->Forms()->IndexOfName(name));
    FillFormList();
    if (editor) {
        editor->FormCodeEditor->set_Title(std::string());
        editor->FormCodeEditor->set_SubTitle(std::string());
        editor->FormCodeEditor->set_Body("");
        editor->CurrentForm.clear();
    }
}

// ---- Showing and hiding ----

void TObjectsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Environment &env = Environment::instance();
    if (env.main && env.main->ObjectsItem) env.main->ObjectsItem->setChecked(true);
    if (env.editor) env.editor->FitMaximized();
}

void TObjectsForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    Environment &env = Environment::instance();
    if (env.main && env.main->ObjectsItem) env.main->ObjectsItem->setChecked(false);
    if (env.editor) env.editor->FitMaximized();
}
