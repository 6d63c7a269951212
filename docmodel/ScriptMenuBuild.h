// The live pieces built from script menus for a host: menu entries and tool-bar buttons
// that hold their script items by handle, the panel and submenus that own them, and the one
// place where their clicks reach the host's handler. A rebuild asked for while a click is
// handled, or while a script waits for its popped-up menu, waits until that is over, so no
// entry, menu or button is freed while its own event is still running.
#pragma once

#include "docmodel/TMapMenus.h"

#include <QAction>
#include <QPoint>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <vector>

class QImage;
class QMenu;

// Clicks on live script menus and tool bars, and the popup menu that a script pops up.
class ScriptMenuClicks {
public:
    // Calls `handler` with the item behind `item` while it is alive (holding it for the
    // call); nothing for an item that is gone or an empty handler.
    static void Dispatch(const MenuItemHandle &item, const MenuClickHandler &handler);
    // A menu entry the user chose. While a popped-up menu is tracked the click waits, and
    // runs from the event loop after the code that popped the menu up went on; otherwise at
    // once.
    static void Chosen(const MenuItemHandle &item, const MenuClickHandler &handler);
    // Shows `menu` at the screen point `at` and returns once it closed: an entry chosen, the
    // menu dismissed or hidden, or the menu destroyed (by whatever ran meanwhile). The
    // entry's click comes after, as Chosen says, and not at all when the menu is gone by
    // then. Only one menu is tracked at a time: a call while one is open shows nothing.
    static void TrackPopUp(QMenu *menu, QPoint at);
    // True while a click's handler runs or a popped-up menu is tracked.
    static bool Running() { return depth_ > 0; }
    // Runs `job` now when no click is being handled, otherwise from the event loop after the
    // last running click ended.
    static void WhenIdle(std::function<void()> job);

private:
    struct Click {
        MenuItemHandle item;
        MenuClickHandler handler;
    };
    static void RunPending();
    // Lowers depth_ and lets what waits for it run from the event loop.
    static void leave();
    static inline int depth_ = 0;
    static inline std::vector<std::function<void()>> pending_;
    static inline bool tracking_ = false;
    static inline std::vector<Click> chosen_; // while tracking
};

// A menu entry built from a script item; a click runs the host's handler with the item.
class ScriptMenuAction : public QAction {
    Q_OBJECT
public:
    ScriptMenuAction(TMapMenuItem &item, MenuClickHandler handler, QObject *owner);

    // The script item; null once it is gone.
    TMapMenuItem *item() const { return item_.get(); }
    // What opening the entry's submenu does: the item is clicked at once.
    void click() { ScriptMenuClicks::Dispatch(item_, handler_); }

private:
    MenuItemHandle item_;
    MenuClickHandler handler_;
};

// What was built into one menu bar or menu: the entries and the submenus, owned here and
// freed one by one (never recursively, however deep the script menu) with the tree.
class ScriptMenuTree : public QObject {
    Q_OBJECT
public:
    // Entries with rows drawn this much wider than proposed.
    static constexpr int kRowWidthIncrement = 30;

    explicit ScriptMenuTree(QWidget *target);
    ~ScriptMenuTree() override;

    ScriptMenuAction *newAction(TMapMenuItem &item, const MenuClickHandler &handler);
    // An owner-drawn submenu that lives as long as the tree.
    QMenu *newSubMenu();
    // Adds one entry per item of `items` to `menu` (a menu bar or a menu), built with
    // BuildMenuItems.
    void addEntries(QWidget *menu, const MenuItemList &items, bool topLevel, const MenuClickHandler &handler);

private:
    std::vector<QPointer<QMenu>> menus_;
};

// A tool-bar panel built by TMapMenu::BuildToolBar: no frame, no caption, as large as its
// buttons.
class ScriptToolBarPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return contentSize_; }
    void setContentSize(QSize size);

private:
    QSize contentSize_{0, 0};
};

// A 22x22 flat tool-bar button of a script item; a click runs the host's handler with it.
class ScriptToolButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kSize = 22;
    ScriptToolButton(TMapMenuItem &item, MenuClickHandler handler, QWidget *panel);
    TMapMenuItem *item() const { return item_.get(); }

private:
    MenuItemHandle item_;
    MenuClickHandler handler_;
};

// The 10x22 flat button after an item's button when the item has sub-items: it drops down
// its own menu of them (TMapMenu::DropDownClick).
class ScriptArrowButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 10;
    ScriptArrowButton(TMapMenuItem &item, const MenuClickHandler &handler, QWidget *panel);
    QMenu *dropDownMenu() const { return menu_; }

private:
    QMenu *menu_;
};

// The arrow button's 8x8 picture: a black triangle pointing down on white.
QImage ToolBarArrowGlyph();
