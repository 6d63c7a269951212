// TInspector: the object-model inspector, a tool window at the left edge of the screen. One
// of three panels shows at a time: the tree of the members scripts can use above a pane that
// describes the selected one; the form designer's property and event grids, which follow
// the control the designer selects; and two hosts into which the main window docks the map
// property inspector and the layer inspector.
#pragma once

#include "ide/DesignerGrids.h"
#include "ide/ObjectModelDescription.h"
#include "ide/ToolWindows.h"

#include <QByteArray>
#include <QWidget>

#include <functional>

class QFrame;
class QSplitter;
class TFormDesigner;
class TKivDesignLib;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TInspector : public QWidget, public InspectorTool {
public:
    // The plain message box of the class library (tests pass their own).
    using MessageSink = std::function<void(const QString &)>;

    // Reads the object-model description `resource` (the program's own unless given) into
    // the tree, driving the splash window's gauge.
    explicit TInspector(QWidget *owner = nullptr, MessageSink message = {},
                        const QString &resource = QStringLiteral(":/INTFSTRADA"));
    ~TInspector() override;

    QWidget *window() override { return this; }
    // Frees the tree and empties the description pane.
    void FormDestroy() override;
    // 0: the object-model description; -1: an empty text; other kinds: nothing. The
    // description pane is emptied in every case.
    void LoadTree(int kind) override;
    void LoadDictionary(const std::string &text) override;
    void ShowPanel(Panel panel) override;
    QWidget *PropertyPanel() override;
    QWidget *LayerPanel() override;

    // The grids show the properties and the event of the table's control; none empties them.
    void ShowDesignLib(TKivDesignLib *table);
    TKivDesignLib *CurrentDesignLib() const;
    // The grids show what the designer selects, and let go of a control before it goes.
    void FollowDesigner(TFormDesigner &designer);

    // Fills the description pane for the selected node.
    void TreeView1Change();
    // The member a tree item shows; none for an item of no node.
    const SyntaxNode *nodeOf(const QTreeWidgetItem *item) const;
    const SyntaxTree &syntaxTree() const { return tree_; }

    QWidget *Panel1 = nullptr;
    TDesignerGrids *Panel2 = nullptr;
    QWidget *Panel3 = nullptr;
    QFrame *Panel4 = nullptr;  // the map property inspector docks here
    QFrame *Panel5 = nullptr;  // the layer inspector docks here
    QTreeWidget *TreeView1 = nullptr;
    QTextEdit *Memo1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate(const QString &resource);
    void parse(std::string_view text, bool driveGauge);
    // The item of `node` and its members, under `parent` or at the top.
    void addItem(const SyntaxNode &node, QTreeWidgetItem *parent);
    void visibilityChanged(bool shown);

    MessageSink message_;
    QByteArray description_;
    SyntaxTree tree_;
};
