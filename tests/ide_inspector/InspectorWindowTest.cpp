// The inspector window: the program's description at creation, dictionaries, the description
// pane, the panels and the splash gauge.
#include "ModalDriver.h"

#include "ide/Environment.h"
#include "ide/ObjectModelDescription.h"
#include "ide/UInspector.h"
#include "ide/UStartWin.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

QTreeWidgetItem *childNamed(QTreeWidgetItem *item, const QString &caption)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == caption) return item->child(i);
    return nullptr;
}

QStringList noMessages;
TInspector::MessageSink record = [](const QString &text) { noMessages << text; };

} // namespace

TEST(Inspector, ReadsTheProgramsDescriptionDrivingTheGauge)
{
    TStartForm splash(QStringLiteral("1"), QStringLiteral("02"));
    Environment::instance().splash = &splash;
    QStringList messages;
    TInspector inspector(nullptr, [&](const QString &text) { messages << text; });
    Environment::instance().splash = nullptr;
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(inspector.TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(inspector.TreeView1->topLevelItem(0)->text(0), "Document");
    EXPECT_EQ(inspector.TreeView1->topLevelItem(1)->text(0), "window");
    EXPECT_GT(splash.Gauge()->MaxValue(), 0);
    EXPECT_GT(splash.Gauge()->Progress(), splash.Gauge()->MaxValue() / 2);
    EXPECT_LE(splash.Gauge()->Progress(), splash.Gauge()->MaxValue());
    EXPECT_EQ(inspector.geometry().width(), 200);

    // kinds other than 0 and -1 leave the tree; -1 adds nothing.
    inspector.LoadTree(10);
    inspector.LoadTree(-1);
    EXPECT_EQ(inspector.TreeView1->topLevelItemCount(), 2);
    inspector.FormDestroy();
    EXPECT_EQ(inspector.TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(inspector.syntaxTree().empty());
    inspector.LoadTree(0);
    EXPECT_EQ(inspector.TreeView1->topLevelItemCount(), 2);
}

TEST(Inspector, MissingDescriptionIsSaidInABoxTitledWithTheProgramsName)
{
    QString title, text;
    ModalDriver driver([&](QDialog &box) {
        title = box.windowTitle();
        if (auto *message = qobject_cast<QMessageBox *>(&box)) text = message->text();
        box.accept();
    });
    TInspector inspector(nullptr, {}, QStringLiteral(":/missing"));
    EXPECT_TRUE(driver.answered());
    EXPECT_EQ(title, QStringLiteral("Kiv Quillpad"));
    EXPECT_EQ(text, QString::fromUtf8("Ошибка создания описания интерфейсов Strada"));
}

TEST(Inspector, MissingDescriptionLeavesTheTreeEmpty)
{
    QStringList messages;
    TInspector inspector(nullptr, [&](const QString &text) { messages << text; }, QStringLiteral(":/missing"));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("Ошибка создания описания интерфейсов Strada")});
    EXPECT_EQ(inspector.TreeView1->topLevelItemCount(), 0);
}

TEST(Inspector, DictionaryReplacesTheTreeAndSelectionFillsThePane)
{
    TInspector inspector(nullptr, record);
    inspector.LoadDictionary("|\r\nIXUMEditor|Editor|The editor.|\r\n|PROstring|Caption|The caption.|\r\n"
                             "|Mvoid|Show(int Mode)|Shows in Mode.|\r\n");
    ASSERT_EQ(inspector.TreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem *editor = inspector.TreeView1->topLevelItem(0);
    EXPECT_EQ(editor->text(0), "Editor");
    ASSERT_EQ(editor->childCount(), 2);

    inspector.TreeView1->setCurrentItem(childNamed(editor, "Caption"));
    EXPECT_EQ(inspector.Memo1->toPlainText(),
              QString::fromUtf8("Свойство:\nCaption\nТип: string\nОписание: \nThe caption."));
    EXPECT_EQ(inspector.Memo1->lineWrapMode(), QTextEdit::WidgetWidth);
    const QTextBlock name = inspector.Memo1->document()->findBlockByNumber(1);
    EXPECT_EQ(name.begin().fragment().charFormat().foreground().color(), QColor(0, 0x7F, 0));

    inspector.TreeView1->setCurrentItem(childNamed(editor, "Show"));
    const QTextBlock call = inspector.Memo1->document()->findBlockByNumber(1);
    EXPECT_EQ(call.text(), "Show ( int Mode ) ");
    EXPECT_EQ(call.begin().fragment().charFormat().foreground().color(), QColor(0, 0, 0xFF));

    // A dictionary that is not one empties the tree.
    inspector.LoadDictionary("no line end");
    EXPECT_EQ(inspector.TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(inspector.Memo1->toPlainText().isEmpty());
}

TEST(Inspector, OnePanelAtATime)
{
    TInspector inspector(nullptr, record);
    inspector.show();
    const std::pair<InspectorTool::Panel, QWidget *> panels[] = {{InspectorTool::TreePanel, inspector.Panel1},
                                                                 {InspectorTool::DesignerPanel, inspector.Panel2},
                                                                 {InspectorTool::MapInspectorsPanel, inspector.Panel3}};
    for (const auto &[panel, widget] : panels) {
        inspector.ShowPanel(panel);
        for (const auto &[other, otherWidget] : panels) EXPECT_EQ(otherWidget->isVisible(), other == panel);
    }
}

// A dictionary indented 3,000 deep loads, shows no deeper than the levels the tree holds,
// and is freed with the window.
TEST(Inspector, ADeeplyIndentedDictionaryLoadsAndCloses)
{
    constexpr int kLines = 3000;
    std::string dictionary = "|\r\n";
    for (int depth = 0; depth < kLines; ++depth) dictionary += std::string(std::size_t(depth), '|') + "Mvoid|N|d|\r\n";
    auto inspector = std::make_unique<TInspector>(nullptr, record);
    inspector->LoadDictionary(dictionary);
    ASSERT_EQ(inspector->TreeView1->topLevelItemCount(), 1);
    int items = 0, deepest = 0;
    for (QTreeWidgetItemIterator it(inspector->TreeView1); *it; ++it) {
        ++items;
        int level = 0;
        for (const QTreeWidgetItem *above = (*it)->parent(); above; above = above->parent()) ++level;
        deepest = std::max(deepest, level);
    }
    EXPECT_EQ(items, kLines);
    EXPECT_EQ(deepest, int(objectmodel::kMaxLevels));
    inspector->show();
    inspector->TreeView1->expandAll();
    EXPECT_FALSE(inspector->grab().isNull());
    inspector.reset();
}
