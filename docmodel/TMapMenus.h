// The application's menus: a list of named menus, each a tree of items that name the
// script function they run. The document file stores them and scripts edit them. A host
// that runs the application (the run-time) sets its targets on the menu collection (a
// click handler, a menu bar, a popup menu, a parent for tool bars); the collection then
// builds owner-drawn live menus and tool bars from the script menus. The environment sets
// none, so there the building members only answer.
//
// Host use:
//     menus->setClickHandler([](TMapMenuItem &item) { run(item.Function); });
//     menus->setMainMenu(window->menuBar());
//     menus->setPopUpMenu(popup);          // a QMenu of the host's
//     menus->setToolBarParent(toolArea);   // panels are made there
// after which the scripts' SetMainMenu, SetPopUpMenu, PopUp, SetToolBar work; the host may
// also call TMapMenu::ApplyMenu and TMapMenu::BuildToolBar itself (ScriptMenuBuild.h has
// the built pieces). A click that rebuilds the menu or tool bar it came from is safe: the
// rebuild waits until the click is over. A script's PopUp returns once the popup menu
// closed; the entry chosen in it is clicked after the script went on. A host that stops
// its scripts hides its popup menu, so that a script waiting there ends.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/RefList.h"
#include "docmodel/Revision.h"
#include "platform/vcl/TBitmap.h"
#include "scriptbase/ScriptObject.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class ByteReader;
class ByteWriter;
class ChunkReader;
class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;
class ScriptMenuTree;
class TMapMenuItem;

// The host's click handler: called with the script item of the menu entry or tool-bar
// button the user chose, so that the host runs the item's Function. The item is kept
// alive for the call.
using MenuClickHandler = std::function<void(TMapMenuItem &item)>;

// A handle on an item that does not keep it alive: get() is null once the item is gone.
// Live menus and tool bars hold their items this way.
class MenuItemHandle {
public:
    MenuItemHandle() = default;
    TMapMenuItem *get() const { return cell_ ? *cell_ : nullptr; }

private:
    friend class TMapMenuItem;
    explicit MenuItemHandle(std::shared_ptr<TMapMenuItem *> cell) : cell_(std::move(cell)) {}
    std::shared_ptr<TMapMenuItem *> cell_;
};

// The items of a menu or the sub-items of an item, one reference each.
class MenuItemList {
public:
    // Every list and item of one document's menus shares the script data's revision.
    explicit MenuItemList(SharedRevision revision) : revision_(std::move(revision)) {}
    MenuItemList(const MenuItemList &) = delete;
    MenuItemList &operator=(const MenuItemList &) = delete;
    ~MenuItemList();

    // Appends a new item with that Caption; returns its index.
    int Add(std::string_view caption);
    // Releases and removes; out of range does nothing.
    void Delete(std::int64_t index);
    TMapMenuItem *get_Items(std::int64_t index) const { return items_.at(index); }
    int get_Count() const { return items_.size(); }
    int IndexOf(const TMapMenuItem *item) const { return items_.indexOf(item); }
    // The first direct item of exactly that Name, -1 when none.
    int IndexOfName(std::string_view name) const;
    // Removes a direct item without releasing it: the caller gets the list's reference.
    // None when it is not a direct item.
    TMapMenuItem *Extract(const TMapMenuItem *item);
    // Inserts at 0..Count and adds a reference; other indexes do nothing (false).
    bool Insert(std::int64_t index, TMapMenuItem *item);
    // Takes over the caller's reference; used by reading, which is no change.
    void Append(TMapMenuItem *item) { items_.append(item); }
    // Releases every item; freeing a deep tree never nests destructors.
    void Clear();

    // Raises the revision: every change of the lists, items and menus passes through it.
    void changed() { revision_->raise(); }
    const SharedRevision &revision() const { return revision_; }

    // True when an item at any depth has that Name.
    bool HasNameBelow(std::string_view name) const;
    // True when `item` is one of these items or lies below one of them.
    bool Reaches(const TMapMenuItem *item) const;

    // The count and the item chunks.
    void Write(ByteWriter &writer) const;
    // Clears, then reads the count and the item chunks from `reader`, a reader over `stream`.
    void Read(ByteReader &reader, ByteStream &stream);

    // Script members the menu and the item share.
    void ItemsMember(Invocation &call) const; // by index or by Name
    void InsertMember(Invocation &call);      // Index, Name, Caption, ShortCut, Function

private:
    friend class TMapMenuItem;
    // True when `test` holds for an item at any depth below.
    bool AnyBelow(const std::function<bool(const TMapMenuItem &)> &test) const;

    RefList<TMapMenuItem> items_;
    SharedRevision revision_;
};

class TMapMenuItem : public ScriptClass<TMapMenuItem> {
public:
    static std::span<const Member<TMapMenuItem>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    explicit TMapMenuItem(std::string caption = {}, SharedRevision revision = std::make_shared<Revision>());

    bool expanded = false; // display state in the objects window; not stored
    // The texts are read here and changed through set(), which tells the document.
    std::string Function;  // the script function the item runs
    std::string Caption;
    std::string ShortCut; // stored and offered to scripts only
    std::string Name;
    std::int32_t reserved = 0; // stored and read back, no other use
    void set(std::string TMapMenuItem::*field, std::string_view text);

    MenuItemList &items() { return items_; }
    const MenuItemList &items() const { return items_; }
    int Add(std::string_view caption) { return items_.Add(caption); }
    void Delete(std::int64_t index) { items_.Delete(index); }
    TMapMenuItem *get_Items(std::int64_t index) const { return items_.get_Items(index); }
    int get_Count() const { return items_.get_Count(); }
    int IndexOf(const TMapMenuItem *item) const { return items_.IndexOf(item); }
    int IndexOfName(std::string_view name) const { return items_.IndexOfName(name); }
    TMapMenuItem *Extract(const TMapMenuItem *item) { return items_.Extract(item); }
    // As MenuItemList::Insert; also refused (false) for this item itself or one above it,
    // which would make the tree a loop.
    bool Insert(std::int64_t index, TMapMenuItem *item);

    // True when no item below this one, at any depth, has that Name (its own is not looked at).
    bool IsNameUnused(std::string_view name) const { return !items_.HasNameBelow(name); }

    // A handle that answers null once this item is gone.
    MenuItemHandle handle();

    // Makes `target`, an entry of a live menu, show this item: its Caption, its click
    // (the handler with this item) and one entry per sub-item, built the same way (not
    // top-level). A top-level entry is an item of a menu bar, drawn as such; the other
    // entries are menu rows with the glyph. New entries and submenus belong to `tree`.
    void BuildMenuItems(ScriptMenuTree &tree, QAction *target, bool topLevel,
                        const MenuClickHandler &handler);

    // The 16x16 glyph, none when the item has none.
    TBitmap *get_Glyph() const { return glyph_.get(); }
    // An empty name removes the glyph; otherwise the file's picture becomes the glyph when
    // it is a 16x16 bitmap, and anything else (another size, not a bitmap) removes it.
    void LoadGlyph(const QString &fileName);

    // Trees of any depth are written and read without recursion.
    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);
    // The fields of the chunk before the sub-item count.
    void writeHead(ByteWriter &writer) const;
    // Reads the fields of the item chunk `reader` is on, then the sub-item count: the
    // number of sub-item chunks that follow, 0 when the tag is another or a read failed.
    std::int32_t readHead(ChunkReader &reader);

    static constexpr int GlyphSize = 16;

protected:
    ~TMapMenuItem() override;

private:
    void CaptionMember(Invocation &call);
    void CountMember(Invocation &call);
    void FunctionMember(Invocation &call);
    void NameMember(Invocation &call);
    void ShortCutMember(Invocation &call);
    void ItemsMember(Invocation &call) { items_.ItemsMember(call); }
    void DeleteMember(Invocation &call);
    void InsertMember(Invocation &call) { items_.InsertMember(call); }

    MenuItemList items_;
    std::unique_ptr<TBitmap> glyph_;
    std::shared_ptr<TMapMenuItem *> handleCell_; // made by the first handle()
};

class TMapMenu : public ScriptClass<TMapMenu> {
public:
    static std::span<const Member<TMapMenu>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    explicit TMapMenu(SharedRevision revision = std::make_shared<Revision>()) : items_(std::move(revision)) {}

    bool expanded = false; // display state in the objects window; not stored

    const std::string &get_Name() const { return name_; }
    // For the environment; scripts cannot rename a menu.
    void set_Name(std::string name)
    {
        if (name == name_) return;
        name_ = std::move(name);
        items_.changed();
    }

    MenuItemList &items() { return items_; }
    const MenuItemList &items() const { return items_; }
    int Add(std::string_view caption) { return items_.Add(caption); }
    void Delete(std::int64_t index) { items_.Delete(index); }
    TMapMenuItem *get_Items(std::int64_t index) const { return items_.get_Items(index); }
    int get_Count() const { return items_.get_Count(); }
    int IndexOf(const TMapMenuItem *item) const { return items_.IndexOf(item); }
    int IndexOfName(std::string_view name) const { return items_.IndexOfName(name); }
    TMapMenuItem *Extract(const TMapMenuItem *item) { return items_.Extract(item); }
    bool Insert(std::int64_t index, TMapMenuItem *item) { return items_.Insert(index, item); }

    // An identifier that no item of the menu's tree has.
    bool IsValidItemName(std::string_view name) const;

    // Builds the menu into `target`: a QMenuBar or QMenu is cleared, drawn owner-drawn
    // and gets one entry per top-level item (bar items for a menu bar, rows for a menu);
    // any other target, or none, is left alone. While a click on a live menu or tool bar
    // is being handled, the building waits until that click is over.
    void ApplyMenu(QObject *target, const MenuClickHandler &handler);
    // Builds the menu as a tool bar: into `panel` when it is a panel this code made (its
    // buttons are freed first), otherwise into a new panel owned by `parent` (its component
    // list, vcl::Components) and shown in it. One 22x22 flat button per top-level item
    // and, after one with sub-items, a 10x22 arrow button that drops their menu down.
    // Returns the panel. Filling waits, as ApplyMenu does, while a click is handled.
    QWidget *BuildToolBar(QWidget *parent, QWidget *panel, const MenuClickHandler &handler);
    // The arrow button's click: its menu pops up under the item's own button, at
    // (left - 22, top + height) of the arrow button in its parent.
    static void DropDownClick(QWidget *arrowButton);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

protected:
    ~TMapMenu() override = default;

private:
    void CountMember(Invocation &call);
    void ItemsMember(Invocation &call) { items_.ItemsMember(call); }
    void NameMember(Invocation &call);
    void InsertMember(Invocation &call) { items_.InsertMember(call); }
    void DeleteMember(Invocation &call);

    std::string name_ = "New menu";
    MenuItemList items_;
};

class TMapMenus : public ScriptClass<TMapMenus> {
public:
    static std::span<const Member<TMapMenus>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    explicit TMapMenus(SharedRevision revision = std::make_shared<Revision>()) : revision_(std::move(revision)) {}

    // Appends a menu named "New menu"; returns its index.
    int Add();
    void Delete(std::int64_t index);
    void Clear();
    // Replaces the menus with those of `other` (read with this list's revision), which is
    // left empty; allocates nothing.
    void TakeOver(TMapMenus &other);
    TMapMenu *get_Menu(std::int64_t index) const { return menus_.at(index); }
    int get_Count() const { return menus_.size(); }
    int IndexOf(const TMapMenu *menu) const { return menus_.indexOf(menu); }
    // The first menu of exactly that Name, -1 when none.
    int IndexOfName(std::string_view name) const;

    // An identifier that no menu has (item names are not looked at).
    bool IsValidMenuName(std::string_view name) const;
    // An identifier that no menu has and that every menu accepts as an item name.
    bool IsValidItemName(std::string_view name) const;

    // The host targets; all unset when made (and in the environment). Not owned: a target
    // that is destroyed counts as unset.
    const MenuClickHandler &clickHandler() const { return clickHandler_; }
    void setClickHandler(MenuClickHandler handler) { clickHandler_ = std::move(handler); }
    QMenuBar *mainMenu() const;
    void setMainMenu(QMenuBar *menuBar);
    QMenu *popUpMenu() const;
    void setPopUpMenu(QMenu *menu);
    QWidget *toolBarParent() const;
    void setToolBarParent(QWidget *parent);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

protected:
    ~TMapMenus() override = default;

private:
    void CountMember(Invocation &call);
    void MenuMember(Invocation &call);
    void AddMember(Invocation &call);
    void DeleteMember(Invocation &call);
    void SetMainMenuMember(Invocation &call);
    void SetPopUpMenuMember(Invocation &call);
    void PopUpMember(Invocation &call);
    void SetToolBarMember(Invocation &call);
    void ClearToolBarMember(Invocation &call);
    // SetMainMenu and SetPopUpMenu: applies the menu of that Name to `target` (when there
    // is one); false when no menu has that Name.
    bool ApplyNamed(const std::string &name, QObject *target);

    RefList<TMapMenu> menus_;
    SharedRevision revision_;
    MenuClickHandler clickHandler_;
    QPointer<QObject> mainMenu_;
    QPointer<QObject> popUpMenu_;
    QPointer<QObject> toolBarParent_;
};
