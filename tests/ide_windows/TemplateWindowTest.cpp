#include "ide/UTemplForm.h"

#include "ModalDriver.h"
#include "TemplateFixture.h"

#include <QFile>
#include <QPainter>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

QRgb at(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

struct Folder {
    QTemporaryDir root;
    QDir dir{root.filePath(QStringLiteral("scripts"))};
    Folder() { QDir().mkpath(dir.path()); }
};

} // namespace

TEST(TemplateList, AddDeleteAndItemsStayInRange)
{
    TQPTemplatesList list;
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    list.Add(1, red, "a", "A"); // past the end: ignored
    EXPECT_EQ(list.Count(), 0);
    list.Add(0, red, "b", "B");
    list.Add(0, red, "a", "A");
    list.Add(2, QImage(), "c", "C");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0)->path, "a");
    EXPECT_EQ(list.Items(2)->path, "c");
    EXPECT_EQ(list.Items(3), nullptr);
    EXPECT_EQ(list.Items(-1), nullptr);
    EXPECT_EQ(list.Items(0)->icon.size(), QSize(32, 32));
    EXPECT_EQ(at(list.Items(0)->icon, 31, 31), 0xFF0000u); // stretched over the whole icon
    list.Delete(5);
    list.Delete(-1);
    EXPECT_EQ(list.Count(), 3);
    list.Delete(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1)->path, "c");
}

TEST(TemplateList, ScanBuildsIconsAndSkipsFilesWithoutTheIconItem)
{
    Folder f;
    writeTemplate(f.dir, {"b.vmd", "Two words", 0x00FF00, allParts});
    writeTemplate(f.dir, {"a.vmd", "Lacks3", 0x00FF00, {"Part1", "Part2", "Part4"}});
    writeTemplate(f.dir, {"c.vmd", "NoMain", 0x00FF00, allParts, false});
    QFile junk(f.dir.filePath("d.vmd")); // not a document
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("garbage");
    junk.close();
    QDir(f.dir.path()).mkdir("e.vmd"); // a folder is not a template
    QFile empty(f.dir.filePath("f.vmd")); // no script data: not given the previous file's
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    const TQPTemplatesList list = TQPTemplatesList::Scan(f.dir.path());
    ASSERT_EQ(list.Count(), 2);
    // Name order.
    EXPECT_EQ(list.Items(0)->caption, "Lacks3");
    EXPECT_EQ(list.Items(0)->path, f.dir.filePath("a.vmd"));
    EXPECT_EQ(list.Items(1)->caption, "Two words");
    // Without Part3, the item's own green glyph stretched to 32x32.
    for (QPoint p : {QPoint(0, 0), QPoint(31, 31), QPoint(16, 5)})
        EXPECT_EQ(at(list.Items(0)->icon, p.x(), p.y()), 0x00FF00u);
    // Quadrants: COLORREF 0x0000FF is red, 0xFF0000 blue.
    const QImage &q = list.Items(1)->icon;
    EXPECT_EQ(at(q, 0, 0), 0xFF0000u);
    EXPECT_EQ(at(q, 16, 0), 0x00FF00u);
    EXPECT_EQ(at(q, 0, 16), 0x0000FFu);
    EXPECT_EQ(at(q, 31, 31), 0xFFFF00u);
}

TEST(TemplateWindow, MissingFolderIsNotCreatedAndGivesOneEmptyRow)
{
    QTemporaryDir root;
    const QString folder = root.filePath("x/scripts");
    TTemplForm form(folder);
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_FALSE(form.HasTemplates());
    EXPECT_EQ(form.Projects->rowCount(), 1);
    EXPECT_EQ(form.Projects->columnCount(), 4);
    form.Projects->setCurrentCell(0, 0);
    form.ProjectsDblClick();
    EXPECT_EQ(form.SelectedIndex, -1);
}

TEST(TemplateWindow, FiveTemplatesGiveTwoRowsAndTheIndexFromTheCell)
{
    Folder f;
    for (int i = 0; i < 5; ++i)
        writeTemplate(f.dir, {QStringLiteral("t%1.vmd").arg(i), "T" + std::to_string(i), 0x00FF00, {}});
    TTemplForm form(f.dir.path());
    EXPECT_EQ(form.Projects->rowCount(), 2);
    struct { int row, column, index; } cases[] = {{0, 0, 0}, {0, 3, 3}, {1, 0, 4}, {1, 1, -1}};
    for (auto c : cases) {
        form.Projects->setCurrentCell(c.row, c.column);
        form.ProjectsDblClick();
        EXPECT_EQ(form.SelectedIndex, c.index) << c.row << "," << c.column;
        EXPECT_TRUE(form.Chosen);
    }
}

TEST(TemplateWindow, ChoiceByDoubleClickOnlyAndCloseGivesNothing)
{
    Folder f;
    writeTemplate(f.dir, {"a.vmd", "A", 0x00FF00, {}});
    writeTemplate(f.dir, {"b.vmd", "B", 0x00FF00, {}});
    TTemplForm form(f.dir.path());
    {
        ModalDriver driver([](QDialog &d) { d.reject(); });
        EXPECT_EQ(form.ChooseTemplate(), std::nullopt);
        EXPECT_TRUE(driver.answered());
        EXPECT_FALSE(form.Chosen);
    }
    {
        ModalDriver driver([&](QDialog &) {
            QTableWidget *grid = form.Projects;
            const QRect cell = grid->visualRect(grid->model()->index(0, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        });
        EXPECT_EQ(form.ChooseTemplate(), std::optional<QString>(f.dir.filePath("b.vmd")));
    }
}

QPushButton *buttonNamed(QWidget &window, const QString &text)
{
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text() == text) return button;
    return nullptr;
}

TEST(TemplateWindow, ButtonsAnswerItWithAndWithoutTemplates)
{
    QTemporaryDir empty;
    TTemplForm none(empty.path());
    ASSERT_NE(buttonNamed(none, "Создать"), nullptr);
    EXPECT_FALSE(buttonNamed(none, "Создать")->isEnabled());
    bool noted = false;
    for (QLabel *label : none.findChildren<QLabel *>()) noted = noted || label->text().startsWith("Шаблонов нет");
    EXPECT_TRUE(noted);
    {
        ModalDriver driver([&](QDialog &) { buttonNamed(none, "Отмена")->click(); });
        EXPECT_EQ(none.ChooseTemplate(), std::nullopt);
        EXPECT_TRUE(driver.answered());
    }

    Folder f;
    writeTemplate(f.dir, {"a.vmd", "A", 0x00FF00, {}});
    writeTemplate(f.dir, {"b.vmd", "B", 0x00FF00, {}});
    TTemplForm two(f.dir.path());
    EXPECT_TRUE(two.HasTemplates());
    EXPECT_TRUE(two.findChildren<QLabel *>().isEmpty());
    ModalDriver driver([&](QDialog &) {
        two.Projects->setCurrentCell(0, 1);
        buttonNamed(two, "Создать")->click();
    });
    EXPECT_EQ(two.ChooseTemplate(), std::optional<QString>(f.dir.filePath("b.vmd")));
}

TEST(TemplateWindow, CaptionSplitsAtTheFirstBlank)
{
    using P = std::pair<QString, QString>;
    EXPECT_EQ(TTemplForm::SplitCaption("One"), P("One", ""));
    EXPECT_EQ(TTemplForm::SplitCaption("One two"), P("One", "two"));
    EXPECT_EQ(TTemplForm::SplitCaption("One  two"), P("One", " two"));
    EXPECT_EQ(TTemplForm::SplitCaption("One two three"), P("One", "two three"));
}

TEST(TemplateWindow, CellIsWhiteWithTheIconCentredAbove)
{
    Folder f;
    writeTemplate(f.dir, {"a.vmd", "A", 0x0000FF, {}});
    TTemplForm form(f.dir.path());
    QImage cell(96, 96, QImage::Format_RGB32);
    cell.fill(Qt::black);
    {
        QPainter painter(&cell);
        form.ProjectsDrawCell(painter, 0, 0, QRect(0, 0, 96, 96));
    }
    EXPECT_EQ(at(cell, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(cell, 31, 15), 0xFFFFFFu);
    EXPECT_EQ(at(cell, 32, 16), 0xFF0000u);
    EXPECT_EQ(at(cell, 63, 47), 0xFF0000u);
    EXPECT_EQ(at(cell, 64, 48), 0xFFFFFFu);
    // Past the last entry: only white.
    cell.fill(Qt::black);
    {
        QPainter painter(&cell);
        form.ProjectsDrawCell(painter, 1, 0, QRect(0, 0, 96, 96));
    }
    EXPECT_EQ(cell.copy(0, 0, 96, 96), [] { QImage w(96, 96, QImage::Format_RGB32); w.fill(Qt::white); return w; }());
}
