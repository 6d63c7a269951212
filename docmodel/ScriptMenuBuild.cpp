#include "docmodel/ScriptMenuBuild.h"

#include "platform/text/Cp1251.h"
#include "platform/vcl/OwnerDrawMenu.h"
#include "platform/vcl/VclComponent.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>

namespace {

const char kSeparatorCaption[] = "-";

// A glyph as the speed button shows it: its bottom-left pixel's colour is transparent.
QIcon transparentGlyph(const QImage &image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskInColor)));
    return QIcon(pixmap);
}

} // namespace

// ---- Clicks --------------------------------------------------------------------------------

void ScriptMenuClicks::Dispatch(const MenuItemHandle &item, const MenuClickHandler &handler)
{
    TMapMenuItem *target = item.get();
    if (!target || !handler) return;
    ComPtr<TMapMenuItem> held(target);
    ++depth_;
    try {
        handler(*target);
    } catch (...) {
        // Nothing leaves a Qt event handler; the host reports its own failures.
    }
    leave();
}

void ScriptMenuClicks::leave()
{
    if (--depth_ == 0 && !pending_.empty())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &ScriptMenuClicks::RunPending, Qt::QueuedConnection);
}

void ScriptMenuClicks::Chosen(const MenuItemHandle &item, const MenuClickHandler &handler)
{
    if (tracking_) chosen_.push_back({item, handler});
    else Dispatch(item, handler);
}

void ScriptMenuClicks::TrackPopUp(QMenu *menu, QPoint at)
{
    if (!menu || tracking_) return;
    const QPointer<QMenu> alive(menu);
    tracking_ = true;
    // Rebuilds asked for while the menu is open wait until it closed.
    ++depth_;
    menu->exec(at);
    tracking_ = false;
    std::vector<Click> chosen = std::move(chosen_);
    chosen_.clear();
    // Posted as the chosen command of a tracked menu is: the code after the pop-up goes on
    // first. A click of a menu that is gone by then is dropped.
    if (alive)
        for (Click &click : chosen)
            QMetaObject::invokeMethod(alive.data(), [click = std::move(click)] { Dispatch(click.item, click.handler); },
                                      Qt::QueuedConnection);
    leave();
}

void ScriptMenuClicks::WhenIdle(std::function<void()> job)
{
    if (Running()) pending_.push_back(std::move(job));
    else job();
}

void ScriptMenuClicks::RunPending()
{
    // A job may start a click of its own (a host that clicks while building); what it asks
    // for then waits again.
    while (!pending_.empty() && !Running()) {
        std::function<void()> job = std::move(pending_.front());
        pending_.erase(pending_.begin());
        job();
    }
}

// ---- Menus ---------------------------------------------------------------------------------

ScriptMenuAction::ScriptMenuAction(TMapMenuItem &item, MenuClickHandler handler, QObject *owner)
    : QAction(owner), item_(item.handle()), handler_(std::move(handler))
{
    connect(this, &QAction::triggered, this, [this] { ScriptMenuClicks::Chosen(item_, handler_); });
}

ScriptMenuTree::ScriptMenuTree(QWidget *target) : QObject(target) {}

ScriptMenuTree::~ScriptMenuTree()
{
    for (QPointer<QMenu> &menu : menus_) delete menu.data();
}

ScriptMenuAction *ScriptMenuTree::newAction(TMapMenuItem &item, const MenuClickHandler &handler)
{
    return new ScriptMenuAction(item, handler, this);
}

QMenu *ScriptMenuTree::newSubMenu()
{
    // Without a parent: submenus are freed here one by one, not as a chain of children.
    auto *menu = new QMenu;
    OwnerDrawMenuStyle::apply(menu, kRowWidthIncrement);
    menus_.emplace_back(menu);
    return menu;
}

void ScriptMenuTree::addEntries(QWidget *menu, const MenuItemList &items, bool topLevel,
                                const MenuClickHandler &handler)
{
    for (int i = 0; i < items.get_Count(); ++i) {
        TMapMenuItem *item = items.get_Items(i);
        ScriptMenuAction *entry = newAction(*item, handler);
        menu->addAction(entry);
        item->BuildMenuItems(*this, entry, topLevel, handler);
    }
}

void TMapMenuItem::BuildMenuItems(ScriptMenuTree &tree, QAction *target, bool topLevel,
                                  const MenuClickHandler &handler)
{
    // An explicit list of the entries still to fill keeps any depth off the call stack.
    struct Pending {
        TMapMenuItem *item;
        QAction *entry;
        bool topLevel;
    };
    std::vector<Pending> pending{{this, target, topLevel}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        TMapMenuItem &item = *next.item;
        next.entry->setText(cp1251::toQString(item.Caption));
        if (!next.topLevel) {
            if (item.Caption == kSeparatorCaption) next.entry->setSeparator(true);
            else if (item.glyph_) next.entry->setIcon(QIcon(QPixmap::fromImage(item.glyph_->image())));
        }
        if (item.get_Count() == 0) continue;
        QMenu *sub = tree.newSubMenu();
        sub->setTitle(next.entry->text());
        next.entry->setMenu(sub);
        // An entry with sub-items is clicked when its submenu opens.
        if (auto *scriptEntry = qobject_cast<ScriptMenuAction *>(next.entry))
            QObject::connect(sub, &QMenu::aboutToShow, scriptEntry, &ScriptMenuAction::click);
        for (int i = 0; i < item.get_Count(); ++i) {
            TMapMenuItem *child = item.get_Items(i);
            ScriptMenuAction *entry = tree.newAction(*child, handler);
            sub->addAction(entry);
            pending.push_back({child, entry, false});
        }
    }
}

void TMapMenu::ApplyMenu(QObject *target, const MenuClickHandler &handler)
{
    auto *bar = qobject_cast<QMenuBar *>(target);
    auto *menu = qobject_cast<QMenu *>(target);
    if (!bar && !menu) return;
    if (ScriptMenuClicks::Running()) {
        ScriptMenuClicks::WhenIdle([self = ComPtr<TMapMenu>(this), to = QPointer<QObject>(target), handler] {
            if (to) self->ApplyMenu(to, handler);
        });
        return;
    }
    QWidget *widget = bar ? static_cast<QWidget *>(bar) : menu;
    if (bar) {
        bar->clear();
        OwnerDrawMenuStyle::apply(bar, 0);
    } else {
        menu->clear();
        OwnerDrawMenuStyle::apply(menu, ScriptMenuTree::kRowWidthIncrement);
    }
    for (ScriptMenuTree *old : widget->findChildren<ScriptMenuTree *>(Qt::FindDirectChildrenOnly)) delete old;
    (new ScriptMenuTree(widget))->addEntries(widget, items_, bar != nullptr, handler);
}

// ---- Tool bars -----------------------------------------------------------------------------

void ScriptToolBarPanel::setContentSize(QSize size)
{
    contentSize_ = size;
    resize(size);
    updateGeometry();
}

ScriptToolButton::ScriptToolButton(TMapMenuItem &item, MenuClickHandler handler, QWidget *panel)
    : QToolButton(panel), item_(item.handle()), handler_(std::move(handler))
{
    setAutoRaise(true);
    setToolTip(cp1251::toQString(item.Caption));
    if (const TBitmap *glyph = item.get_Glyph()) {
        setIcon(transparentGlyph(glyph->image()));
        setIconSize(glyph->image().size());
    }
    connect(this, &QToolButton::clicked, this, [this] { ScriptMenuClicks::Dispatch(item_, handler_); });
}

ScriptArrowButton::ScriptArrowButton(TMapMenuItem &item, const MenuClickHandler &handler, QWidget *panel)
    : QToolButton(panel), menu_(new QMenu(this))
{
    setAutoRaise(true);
    setToolTip(cp1251::toQString(item.Caption));
    const QImage glyph = ToolBarArrowGlyph();
    setIcon(transparentGlyph(glyph));
    setIconSize(glyph.size());
    OwnerDrawMenuStyle::apply(menu_, ScriptMenuTree::kRowWidthIncrement);
    (new ScriptMenuTree(menu_))->addEntries(menu_, item.items(), false, handler);
    connect(this, &QToolButton::clicked, this, [this] { TMapMenu::DropDownClick(this); });
}

QImage ToolBarArrowGlyph()
{
    QImage glyph(8, 8, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    // For i = 0..3 a line from (i, i + 3) to (7 - i, i + 3), its end point left out.
    for (int i = 0; i <= 3; ++i)
        for (int x = i; x < 7 - i; ++x) glyph.setPixel(x, i + 3, qRgb(0, 0, 0));
    return glyph;
}

QWidget *TMapMenu::BuildToolBar(QWidget *parent, QWidget *panelToReuse, const MenuClickHandler &handler)
{
    auto *panel = qobject_cast<ScriptToolBarPanel *>(panelToReuse);
    if (!panel) {
        if (!parent) return nullptr;
        panel = new ScriptToolBarPanel(parent);
        vcl::InsertComponent(parent, panel);
    } else if (parent && panel->parentWidget() != parent) {
        panel->setParent(parent);
    }
    if (parent) panel->show();

    auto fill = [self = ComPtr<TMapMenu>(this), to = QPointer<ScriptToolBarPanel>(panel), handler] {
        if (!to) return;
        for (QObject *component : vcl::Components(to)) delete component;
        int x = 0;
        for (int i = 0; i < self->get_Count(); ++i) {
            TMapMenuItem &item = *self->get_Items(i);
            auto *button = new ScriptToolButton(item, handler, to);
            vcl::InsertComponent(to, button);
            button->setGeometry(x, 0, ScriptToolButton::kSize, ScriptToolButton::kSize);
            button->show();
            x += ScriptToolButton::kSize;
            if (item.get_Count() == 0) continue;
            auto *arrow = new ScriptArrowButton(item, handler, to);
            vcl::InsertComponent(to, arrow);
            arrow->setGeometry(x, 0, ScriptArrowButton::kWidth, ScriptToolButton::kSize);
            arrow->show();
            x += ScriptArrowButton::kWidth;
        }
        to->setContentSize(QSize(x, ScriptToolButton::kSize));
    };
    ScriptMenuClicks::WhenIdle(std::move(fill));
    return panel;
}

void TMapMenu::DropDownClick(QWidget *arrowButton)
{
    auto *arrow = qobject_cast<ScriptArrowButton *>(arrowButton);
    if (!arrow || !arrow->parentWidget()) return;
    const QPoint below(arrow->x() - ScriptToolButton::kSize, arrow->y() + arrow->height());
    arrow->dropDownMenu()->popup(arrow->parentWidget()->mapToGlobal(below));
}

// ---- The host targets and the building members ---------------------------------------------

QMenuBar *TMapMenus::mainMenu() const { return qobject_cast<QMenuBar *>(mainMenu_.data()); }
void TMapMenus::setMainMenu(QMenuBar *menuBar) { mainMenu_ = menuBar; }
QMenu *TMapMenus::popUpMenu() const { return qobject_cast<QMenu *>(popUpMenu_.data()); }
void TMapMenus::setPopUpMenu(QMenu *menu) { popUpMenu_ = menu; }
QWidget *TMapMenus::toolBarParent() const { return qobject_cast<QWidget *>(toolBarParent_.data()); }
void TMapMenus::setToolBarParent(QWidget *parent) { toolBarParent_ = parent; }

bool TMapMenus::ApplyNamed(const std::string &name, QObject *target)
{
    TMapMenu *menu = get_Menu(IndexOfName(name));
    if (!menu) return false;
    // Without the host's target the menu is applied to nothing; the answer stays the same.
    if (target) menu->ApplyMenu(target, clickHandler_);
    return true;
}

void TMapMenus::SetMainMenuMember(Invocation &call) { call.returnBool(ApplyNamed(call.textArg(0), mainMenu())); }
void TMapMenus::SetPopUpMenuMember(Invocation &call) { call.returnBool(ApplyNamed(call.textArg(0), popUpMenu())); }

void TMapMenus::PopUpMember(Invocation &call)
{
    QMenu *menu = popUpMenu();
    if (!menu) return;
    const std::int32_t x = call.intArg(0);
    const std::int32_t y = call.intArg(1);
    // What ran while the menu was open may have let the menus go.
    const ComPtr<TMapMenus> self(this);
    ScriptMenuClicks::TrackPopUp(menu, x < 0 || y <= 0 ? QCursor::pos() : QPoint(x, y));
}

void TMapMenus::SetToolBarMember(Invocation &call)
{
    QWidget *parent = toolBarParent();
    if (!parent) {
        call.returnBool(false);
        return;
    }
    const QList<QObject *> components = vcl::Components(parent);
    const std::int32_t index = call.intArg(1);
    QWidget *panel = index >= 0 && index < components.size() ? qobject_cast<QWidget *>(components[index]) : nullptr;
    TMapMenu *menu = get_Menu(IndexOfName(call.textArg(0)));
    if (menu) menu->BuildToolBar(parent, panel, clickHandler_);
    call.returnBool(menu != nullptr);
}

// What ClearToolBar should clear is open; it changes nothing.
void TMapMenus::ClearToolBarMember(Invocation &call)
{
    if (!toolBarParent()) call.returnBool(false);
}
