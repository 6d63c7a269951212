// The name/value grid: rows numbered from 1, keys kept apart from values, and each value
// editor (text, ellipsis, editable and choose-only pick lists) storing its text before
// Enter is reported.
#include "platform/vcl/ValueListEditor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using vcl::ValueListEditor;

namespace {

class ValueGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(300, 200);
        grid.show();
        ASSERT_EQ(grid.addRow("a=b", "1"), 1);
        ASSERT_EQ(grid.addRow("colour", "255"), 2);
        ASSERT_EQ(grid.addRow("choice", "Нет"), 3);
        ASSERT_EQ(grid.addRow("fixed", "One"), 4);
        grid.setItemProps(2, ValueListEditor::esEllipsis);
        grid.setItemProps(3, ValueListEditor::esPickList, {"Нет", "Да"});
        grid.setItemProps(4, ValueListEditor::esPickList, {"One", "Two"}, true);
    }
    ValueListEditor grid;
};

TEST_F(ValueGrid, RowsAreNumberedFromOneAndKeepTheirKeys)
{
    EXPECT_EQ(grid.dataRowCount(), 4);
    EXPECT_EQ(grid.key(1), "a=b");
    EXPECT_EQ(grid.value(1), "1");
    EXPECT_EQ(grid.key(0), "");
    EXPECT_EQ(grid.value(5), "");
    grid.setValue(1, "x=y");
    EXPECT_EQ(grid.key(1), "a=b");
    EXPECT_EQ(grid.value(1), "x=y");
    EXPECT_FALSE(grid.item(0, 0)->flags() & Qt::ItemIsEditable);
    grid.clearRows();
    EXPECT_EQ(grid.dataRowCount(), 0);
    EXPECT_EQ(grid.currentDataRow(), 0);
}

TEST_F(ValueGrid, EnterStoresTheTypedTextFirst)
{
    struct Case {
        int row;
        QString typed;
    } const cases[] = {{1, "42"}, {2, "65280"}, {3, "Maybe"}};
    for (const Case &c : cases) {
        QString seen;
        auto connection = QObject::connect(&grid, &ValueListEditor::enterPressed,
                                           [&] { seen = grid.value(c.row); });
        QWidget *editor = grid.openEditor(c.row);
        ASSERT_TRUE(editor) << c.row;
        QLineEdit *line = qobject_cast<QLineEdit *>(editor);
        if (!line) line = editor->findChild<QLineEdit *>();
        ASSERT_TRUE(line) << c.row;
        line->selectAll();
        QTest::keyClicks(line, c.typed);
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(seen, c.typed) << c.row;
        QObject::disconnect(connection);
    }
}

TEST_F(ValueGrid, AChooseOnlyListTakesOnlyItsItems)
{
    QSignalSpy enter(&grid, &ValueListEditor::enterPressed);
    auto *combo = qobject_cast<QComboBox *>(grid.openEditor(4));
    ASSERT_TRUE(combo);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), "One");
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(grid.value(4), "Two");
    EXPECT_EQ(enter.count(), 1);
}

TEST_F(ValueGrid, AChoiceFromAChooseOnlyListIsTheValueAtOnce)
{
    auto *combo = qobject_cast<QComboBox *>(grid.openEditor(4));
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(1);
    EXPECT_EQ(grid.value(4), "One") << "moving through the list chooses nothing yet";
    emit combo->activated(1);
    EXPECT_EQ(grid.value(4), "Two");
}

TEST_F(ValueGrid, AReadOnlyValueIsNotTyped)
{
    grid.setItemProps(1, ValueListEditor::esSimple, {}, true);
    grid.setItemProps(2, ValueListEditor::esEllipsis, {}, true);
    for (int row : {1, 2}) {
        QWidget *editor = grid.openEditor(row);
        ASSERT_TRUE(editor) << row;
        // The ellipsis shows a value that is only read as text, with no line to type in.
        QLineEdit *line = qobject_cast<QLineEdit *>(editor);
        if (!line) line = editor->findChild<QLineEdit *>();
        EXPECT_EQ(line == nullptr, row == 2) << row;
        QWidget *typedInto = line ? line : editor;
        const QString before = grid.value(row);
        QTest::keyClicks(typedInto, "9");
        QTest::keyClick(typedInto, Qt::Key_Return);
        EXPECT_EQ(grid.value(row), before) << row;
    }
    EXPECT_TRUE(grid.openEditor(2)->findChild<QToolButton *>()->isEnabled()) << "the ellipsis still reports";
}

TEST_F(ValueGrid, TheEllipsisButtonReportsItsRow)
{
    QSignalSpy clicked(&grid, &ValueListEditor::editButtonClicked);
    QWidget *editor = grid.openEditor(2);
    ASSERT_TRUE(editor);
    auto *button = editor->findChild<QToolButton *>();
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 2);
    EXPECT_FALSE(grid.openEditor(1)->findChild<QToolButton *>()) << "a text row has none";
}

TEST_F(ValueGrid, EnterWithoutAnEditorIsReportedToo)
{
    QSignalSpy enter(&grid, &ValueListEditor::enterPressed);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
}

} // namespace

TEST(ValueGridWidth, TheValueColumnFillsANarrowGridWithoutAScrollBar)
{
    // An inspector panel is about as wide as the two default columns together: the value
    // column takes what the key column leaves, however wide the face's widest glyph is.
    for (const int width : {150, 198, 260}) {
        ValueListEditor grid;
        grid.resize(width, 200);
        grid.addRow("PageName", "New page");
        grid.show();
        QCoreApplication::processEvents();
        const int viewport = grid.viewport()->width();
        EXPECT_EQ(grid.columnWidth(0) + grid.columnWidth(1), viewport) << width;
        EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0) << width;
    }
}

TEST(ValueGridEllipsis, AValueThatIsOnlyReadShowsFromItsStartAndElidesOnlyWhatCannotFit)
{
    const QString name = QStringLiteral("Button1Click");
    struct Case {
        int width;
        bool fits;
    } const cases[] = {{400, true}, {150, false}};
    for (const Case &c : cases) {
        ValueListEditor grid;
        grid.resize(c.width, 200);
        grid.addRow("onClick", name);
        grid.setItemProps(1, ValueListEditor::esEllipsis, {}, true);
        grid.show();
        QCoreApplication::processEvents();
        QWidget *editor = grid.openEditor(1);
        ASSERT_TRUE(editor) << c.width;
        QCoreApplication::processEvents();
        auto *shown = editor->findChild<QLabel *>();
        ASSERT_TRUE(shown) << c.width;
        EXPECT_EQ(shown->toolTip(), name) << c.width;
        EXPECT_EQ(grid.item(0, 1)->toolTip(), name) << c.width;
        if (c.fits) {
            EXPECT_EQ(shown->text(), name);
        } else {
            ASSERT_TRUE(shown->text().endsWith(QChar(0x2026))) << shown->text().toStdString();
            EXPECT_TRUE(name.startsWith(shown->text().chopped(1))) << shown->text().toStdString();
        }
        EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->contentsRect().width()) << c.width;
    }
}
