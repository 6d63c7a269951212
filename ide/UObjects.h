// TObjectsForm: the objects window at the right screen edge. It shows the edited document's
// script data: the menus as a tree (items can be dragged before other items), the functions
// and the forms as lists, and adds, renames, deletes and arranges them through the dialog
// service. A double click opens a function on the editor window's code page or a form in
// the form designer.
#pragma once

#include "ide/ToolWindows.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TKivDialogs;
class TMapMenu;
class MenuItemList;
class TMapMenuItem;
class TMapScriptData;

class TObjectsForm : public QWidget, public ObjectsWindow {
public:
    enum Page { MenusPage = 0, FunctionsPage = 1, FormsPage = 2 };

    explicit TObjectsForm(const TKivDialogs &dialogs, QWidget *owner = nullptr);
    ~TObjectsForm() override;

    // The script data shown: the editor window's document unless set (none puts that back).
    void setScriptData(TMapScriptData *data) { data_ = data; }
    TMapScriptData *scriptData() const;

    QWidget *window() override { return this; }
    void ClearScriptAddedFunctions() override { ScriptAddedFunctions.clear(); }
    void AddScriptAddedFunction(const std::string &name) override;
    void Refresh() override;
    void SelectFunction(const std::string &name) override;
    void RepaintFunctionList() override;

    void FillMenuTree();
    void FillFunctionList() override;
    void FillFormList();

    void FuncListDblClick();
    void FormListDblClick();
    void MenuTreeDblClick();
    // Moves DragNode before `target`; see the drop rules in the source.
    void MenuTreeDragDrop(QTreeWidgetItem *target);

    void N1Click();  // new menu
    void N2Click();  // delete menu
    void N4Click();  // new item
    void N5Click();  // delete item
    void N7Click();  // item properties
    void N10Click(); // load the item's icon
    void N8Click();  // new function
    void N9Click();  // delete function
    void N11Click(); // new form
    void N12Click(); // delete form
    void N14Click(); // form properties

    // The function list's colour and weight for an entry.
    struct EntryLook {
        unsigned colour; // COLORREF
        bool bold;
    };
    EntryLook functionLook(int index, bool selected) const;

    // The item-properties data block and its layout.
    static constexpr int ItemBlockSize = 1812;
    static constexpr int NoIconOffset = 768, IconOffset = 772, HandlerIndexOffset = 1804,
                         NewHandlerOffset = 1808, NewHandlerNameOffset = 512;

    // The file a glyph is loaded from; "" when cancelled. A file dialog unless set.
    std::function<QString()> ChoosePicture;

    QTabWidget *PageControl1 = nullptr;
    QTreeWidget *MenuTree = nullptr;
    QListWidget *FuncList = nullptr;
    QListWidget *FormList = nullptr;
    QMenu *MenuPopup = nullptr;
    QMenu *FuncPopup = nullptr;
    QMenu *FormPopup = nullptr;

    QTreeWidgetItem *DragNode = nullptr;
    std::vector<std::string> ScriptAddedFunctions;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class HeldMenuEntry;

    void FormCreate();
    void buildPopups();
    // The nodes of the menu's items at every depth, below its root node.
    void addItemNodes(QTreeWidgetItem *root, TMapMenu &menu);
    QTreeWidgetItem *selectedNode() const;
    int askDelete(const char *captionUtf8, const std::string &text, const char *yesUtf8,
                  const char *noUtf8) const;
    void warn(const char *captionUtf8, const char *textUtf8) const;
    int formDialog(const std::string &description, std::string &name, std::string &caption,
                   std::int32_t &typeIndex, std::int32_t &width, std::int32_t &height) const;
    void emptyCodePage();

    const TKivDialogs &dialogs_;
    TMapScriptData *data_ = nullptr;
    bool dragging_ = false;
    QPoint pressPoint_;
};

// The tree shows items nested this deep as a tree; the items below them follow the deepest
// shown so, in one list, each with its level.
constexpr int kMenuTreeDepth = 32;

// The tree node's script object: a menu for a root node, an item below.
TMapMenu *NodeMenu(const QTreeWidgetItem *node);
TMapMenuItem *NodeItem(const QTreeWidgetItem *node);

// The list (of a menu or an item) that holds an item node's item; none for another node.
MenuItemList *NodeOwnerList(const QTreeWidgetItem *node);
