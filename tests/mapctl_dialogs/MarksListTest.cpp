// The marks list offscreen: the grid's rows and current cell, the choice it answers, the menu
// and its actions on a collection, and the map editor's hooks on the comm-mark library, which
// keep every comm's mark indices pointing at the same marks and refuse deleting a used mark.
#include "DialogTestSupport.h"

#include "docmodel/DocMessages.h"

#include "mapctl/TKivStradaED.h"
#include "mapctl/dialogs/CellGrid.h"
#include "mapctl/dialogs/TMarksList.h"
#include "mapctl/dialogs/TVMarkEdit.h"
#include "platform/gdi/Color.h"
#include "platform/kivdialogs/MessageBox.h"
#include "platform/vcl/OwnerDrawMenu.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

TMapMarks *newCollection(int count)
{
    auto *marks = new TMapMarks;
    for (int i = 0; i < count; ++i) marks->get_Items(marks->Add())->AddFigure(2, 0, 0, 20, 10, 0, 0, 0, 0, 0, 0xFF0000, 1);
    return marks;
}

// Closes the vector-mark editor that a new mark opens.
Answer<TVMarkEdit> closeMarkEditor()
{
    return Answer<TVMarkEdit>([](TVMarkEdit &editor) { editor.reject(); });
}

QAction *item(TMarksList &list, const char *name)
{
    return list.popupMenu()->findChild<QAction *>(QString::fromLatin1(name));
}

} // namespace

TEST(MarksList, AnswersTheChosenMarkOrMinusOne)
{
    TMapMarks *marks = newCollection(9);
    struct Case {
        int selected;
        bool ok;
        int result;
    } cases[] = {{3, true, 3}, {8, true, 8}, {3, false, -1}, {9, true, -1}, {-1, true, -1}};
    for (const Case &c : cases) {
        TMarksList list;
        Answer<TMarksList> answer([&](TMarksList &l) {
            EXPECT_EQ(l.currentIndex(), c.selected);
            QTest::mouseClick(c.ok ? l.okButton() : l.cancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(list.Execute(marks, c.selected), c.result) << c.selected << c.ok;
    }
    // Without a collection nothing can be chosen.
    TMarksList list;
    Answer<TMarksList> answer([](TMarksList &l) { l.OkButtonClick(); });
    EXPECT_EQ(list.Execute(nullptr, 0), -1);
    marks->Release();
}

TEST(MarksList, WindowGridAndMenuAsTheFormHasThem)
{
    TMarksList list;
    EXPECT_EQ(list.windowTitle(), QString::fromUtf8("Коллекция векторных значков"));
    EXPECT_EQ(list.size(), QSize(365, 217));
    EXPECT_EQ(list.list()->geometry(), QRect(0, 0, 365, 169));
    EXPECT_EQ(list.okButton()->geometry(), QRect(112, 184, 75, 25));
    EXPECT_EQ(list.cancelButton()->geometry(), QRect(192, 184, 75, 25));
    EXPECT_EQ(list.list()->colCount(), 7);
    EXPECT_EQ(list.list()->cellSize(), 48);

    QStringList captions;
    for (QAction *a : list.popupMenu()->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions.join(u'|'), QString::fromUtf8("Новый|Дублировать|Сдвинуть вправо|Сдвинуть влево|Повернуть|"
                                                     "Удалить|-|Свойства|GUID"));
    for (const char *withGlyph : {"N1", "N3", "N2"}) EXPECT_FALSE(item(list, withGlyph)->icon().isNull()) << withGlyph;
    for (const char *without : {"N4", "N5", "N6", "N8"}) EXPECT_TRUE(item(list, without)->icon().isNull()) << without;
    EXPECT_FALSE(item(list, "GUID1")->isVisible());
    const auto *style = qobject_cast<const OwnerDrawMenuStyle *>(list.popupMenu()->style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->heightIncrement(), 20);
}

TEST(MarksList, RowsLeaveAnEmptyCellAfterTheLastMark)
{
    for (auto [count, rows] : {std::pair{0, 1}, {6, 1}, {7, 2}, {13, 2}, {14, 3}}) {
        TMapMarks *marks = newCollection(count);
        TMarksList list;
        Answer<TMarksList> answer([&](TMarksList &l) {
            EXPECT_EQ(l.list()->rowCount(), rows) << count;
            l.reject();
        });
        list.Execute(marks, 0);
        marks->Release();
    }
}

TEST(MarksList, NewOnTheEmptyCellAppendsAndOpensTheMarkEditor)
{
    TMapMarks *marks = newCollection(7);
    TMarksList list;
    Answer<TMarksList> answer([&](TMarksList &l) {
        l.setCurrentIndex(7); // row 2, column 0
        {
            Answer<TVMarkEdit> editor([&](TVMarkEdit &e) {
                EXPECT_EQ(e.mark(), marks->get_Items(7));
                e.reject();
            });
            l.N1Click();
        }
        EXPECT_EQ(marks->get_Count(), 8);
        EXPECT_EQ(marks->get_Items(7)->get_FiguresCount(), 0);
        // A cell far past the end also appends.
        l.setCurrentIndex(12);
        {
            const auto editor = closeMarkEditor();
            l.N1Click();
        }
        EXPECT_EQ(marks->get_Count(), 9);
        EXPECT_EQ(l.currentIndex(), 8);
        l.OkButtonClick();
    });
    EXPECT_EQ(list.Execute(marks, 0), 8);
    marks->Release();
}

TEST(MarksList, CellsShowTheirMarksOnTheSelectedBackground)
{
    TMapMarks *marks = new TMapMarks;
    // A red 20 x 10 box at (5, 5): its picture (32 x 22) is centred in the 40 x 40 inside.
    marks->get_Items(marks->Add())->AddFigure(2, 5, 5, 25, 15, 0, 0, 0, 0, 0x0000FF, 0x0000FF, 1);
    marks->get_Items(marks->Add())->AddFigure(2, 5, 5, 25, 15, 0, 0, 0, 0, 0x0000FF, 0x0000FF, 1);
    TMarksList list;
    Answer<TMarksList> answer([&](TMarksList &l) {
        const QImage image = l.list()->grab().toImage();
        const auto at = [&](int x, int y) { return gdi::FromQRgb(image.pixel(x, y)); };
        EXPECT_EQ(at(2, 2), 0xCFFFCFu);      // cell 0 selected
        EXPECT_EQ(at(49 + 2, 2), 0xFFFFFFu); // cell 1
        // Picture at (4 + (40 - 32) / 2, 4 + (40 - 22) / 2) = (8, 13): the box from (5, 5) on.
        EXPECT_EQ(at(8 + 10, 13 + 8), 0x0000FFu);
        EXPECT_EQ(at(49 + 8 + 10, 13 + 8), 0x0000FFu);
        EXPECT_EQ(at(8 + 2, 13 + 2), 0xCFFFCFu);
        l.reject();
    });
    list.Execute(marks, 0);
    marks->Release();
}

TEST(MarksList, DuplicateGetsANewGuidAndTheSameFigures)
{
    MarkedDocument d(3);
    d.marks.get_Items(1)->AddFigure(5, 1, 2, 3, 4, 5, 6, 0, 0, 0x123456, -1, 3);
    d.marks.get_Items(1)->values()->SetValue(TMapMarks::kMarkName, "Valve");
    TMarksList list;
    Answer<TMarksList> answer([&](TMarksList &l) {
        l.N3Click();
        l.reject();
    });
    list.Execute(&d.marks, 1);
    ASSERT_EQ(d.marks.get_Count(), 4);
    const TMapMark &original = *d.marks.get_Items(1), &copy = *d.marks.get_Items(2);
    ASSERT_EQ(copy.get_FiguresCount(), original.get_FiguresCount());
    for (int f = 0; f < copy.get_FiguresCount(); ++f) EXPECT_EQ(*copy.GetFigure(f), *original.GetFigure(f));
    EXPECT_NE(d.guidOf(2), d.guidOf(1));
    EXPECT_EQ(d.guidOf(2).size(), 38u);
    // Only the figures are copied.
    EXPECT_EQ(copy.values()->GetValue(TMapMarks::kMarkName), "");
}

TEST(MarksList, MovesRotatesAndDeletesTheCurrentMark)
{
    TMapMarks *marks = newCollection(3);
    TMapMark *first = marks->get_Items(0), *middle = marks->get_Items(1);
    TMarksList list;
    Answer<TMarksList> answer([&](TMarksList &l) {
        l.N4Click(); // 0 -> 1
        EXPECT_EQ(marks->get_Items(1), first);
        EXPECT_EQ(l.currentIndex(), 1);
        l.N4Click(); // 1 -> 2
        EXPECT_EQ(marks->get_Items(2), first);
        l.N4Click(); // the last mark stays
        EXPECT_EQ(marks->get_Items(2), first);
        l.N5Click(); // 2 -> 1
        EXPECT_EQ(marks->get_Items(1), first);
        l.setCurrentIndex(0);
        l.N5Click(); // the first mark stays
        EXPECT_EQ(marks->get_Items(0), middle);
        // The 20 x 10 box of size 20 x 10 turns inside it: (0, 0)-(20, 10) becomes (0, 0)-(10, 20).
        l.N6Click();
        const TMapFigure &f = *marks->get_Items(0)->GetFigure(0);
        EXPECT_EQ(f.p[0], (FigurePoint{0, 0}));
        EXPECT_EQ(f.p[1], (FigurePoint{10, 20}));
        l.N2Click();
        EXPECT_EQ(marks->get_Count(), 2);
        EXPECT_EQ(marks->get_Items(0), first);
        // Actions on the empty cell do nothing.
        l.setCurrentIndex(2);
        l.N2Click();
        l.N3Click();
        l.N6Click();
        EXPECT_EQ(marks->get_Count(), 2);
        l.reject();
    });
    list.Execute(marks, 0);
    marks->Release();
}

TEST(MarksList, RefusedHooksLeaveTheCollectionAsItWas)
{
    TMapMarks *marks = newCollection(3);
    std::vector<std::string> calls;
    TMarksList list;
    list.OnBeforeInsert = [&](TMapMarks *sender, int index, bool *allow) {
        EXPECT_EQ(sender, marks);
        calls.push_back("insert " + std::to_string(index));
        *allow = false;
    };
    list.OnBeforeDelete = [&](TMapMarks *, int index, bool *allow) {
        calls.push_back("delete " + std::to_string(index));
        *allow = false;
    };
    list.OnBeforeMove = [&](TMapMarks *, int from, int to, bool *allow) {
        calls.push_back("move " + std::to_string(from) + " " + std::to_string(to));
        *allow = false;
    };
    const TMapMark *first = marks->get_Items(0);
    Answer<TMarksList> answer([&](TMarksList &l) {
        l.N1Click();
        l.N3Click();
        l.N4Click();
        l.N2Click();
        l.N5Click(); // the first mark: no hook
        l.setCurrentIndex(2);
        l.N4Click(); // the last mark: no hook
        l.N5Click();
        l.reject();
    });
    list.Execute(marks, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"insert 0", "insert 1", "move 0 1", "delete 0", "move 2 1"}));
    EXPECT_EQ(marks->get_Count(), 3);
    EXPECT_EQ(marks->get_Items(0), first);
    marks->Release();
}

// ---- The map editor's hooks on the comm-mark library -----------------------------------------

class CommMarkHooks : public ::testing::Test {
protected:
    CommMarkHooks()
    {
        control.dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        d.device(d.page(0), 1);
        d.line(d.page(0), 2);
        d.stateDevice(d.page(1), 0, 3);
        d.device(d.library(), 4);
        uses = d.usesByGuid();
    }

    TKivStradaED control;
    MarkedDocument d{6, control.Document()};
    std::vector<std::vector<std::string>> uses;
};

TEST_F(CommMarkHooks, EveryStepKeepsEachCommOnItsMarks)
{
    TMapComm &pageDevice = *d.page(0).get_Layer(0)->get_CommObject(0);
    std::unique_ptr<TMarksList> list = control.NewCommMarksList();
    Answer<TMarksList> answer([&](TMarksList &l) {
        l.setCurrentIndex(1);
        {
            const auto editor = closeMarkEditor();
            l.N1Click();
        }
        EXPECT_EQ(d.marks.get_Count(), 7);
        EXPECT_EQ(pageDevice.get_MarkIndex(), 2);
        EXPECT_EQ(d.usesByGuid(), uses) << "new";
        l.setCurrentIndex(4); // the state's mark
        l.N3Click();
        EXPECT_EQ(d.marks.get_Count(), 8);
        EXPECT_EQ(d.usesByGuid(), uses) << "duplicate";
        l.setCurrentIndex(2);
        l.N4Click();
        EXPECT_EQ(pageDevice.get_MarkIndex(), 3);
        EXPECT_EQ(d.usesByGuid(), uses) << "right";
        l.N5Click();
        l.N5Click();
        EXPECT_EQ(pageDevice.get_MarkIndex(), 1);
        EXPECT_EQ(d.usesByGuid(), uses) << "left";
        l.setCurrentIndex(2); // the new, unused mark
        l.N2Click();
        EXPECT_EQ(d.marks.get_Count(), 7);
        EXPECT_EQ(d.usesByGuid(), uses) << "delete";
        l.N6Click();
        EXPECT_EQ(d.usesByGuid(), uses) << "rotate";
        l.reject();
    });
    list->Execute(&d.marks, 0);
}

TEST_F(CommMarkHooks, AMarkInUseIsNotDeleted)
{
    // Mark 1: a device's mark and a line's fill mark; mark 3: a state's only; mark 4: a
    // device of the comm library.
    d.line(d.page(1), 1);
    uses = d.usesByGuid();
    struct Case {
        int mark;
        const char *count;
    } cases[] = {{1, "(2)"}, {3, "(1)"}, {4, "(1)"}, {2, "(1)"}};
    for (const Case &c : cases) {
        std::unique_ptr<TMarksList> list = control.NewCommMarksList();
        Answer<TMarksList> answer([&](TMarksList &l) {
            {
                Answer<QDialog> message(
                    [&](QDialog &box) {
                        const QString text = labelsOf(box);
                        EXPECT_TRUE(text.contains(QString::fromUtf8("Удаляемый значок используется для отображения объектов ") +
                                                  QString::fromLatin1(c.count) + QStringLiteral(".\n") +
                                                  QString::fromUtf8("Удаление невозможно!")))
                            << text.toStdString();
                        box.accept();
                    },
                    QStringLiteral("Plotwise"));
                l.N2Click();
            }
            EXPECT_EQ(d.marks.get_Count(), 6) << c.mark;
            EXPECT_EQ(d.usesByGuid(), uses) << c.mark;
            l.reject();
        });
        list->Execute(&d.marks, c.mark);
    }
    // The unused mark goes, and the marks after it are renumbered in every comm.
    std::unique_ptr<TMarksList> list = control.NewCommMarksList();
    Answer<TMarksList> answer([&](TMarksList &l) {
        l.N2Click();
        l.reject();
    });
    const std::string removed = d.guidOf(0);
    d.stateDevice(d.page(0), 5, 5); // uses mark 5 only, so mark 0 is free once the page-1 device lets go
    d.page(1).get_Layer(0)->get_CommObject(0)->set_MarkIndex(5);
    uses = d.usesByGuid();
    list->Execute(&d.marks, 0);
    EXPECT_EQ(d.marks.get_Count(), 5);
    EXPECT_EQ(d.marks.FindByGUID(removed), -1);
    EXPECT_EQ(d.usesByGuid(), uses);
}

TEST(MarksList, PropertiesEditTheKeyAndNameAndGuidShowsTheGuid)
{
    TMapMarks *marks = newCollection(2);
    TObjectParam &values = *marks->get_Items(1)->values();
    values.SetValue(TMapMarks::kMarkKey, "K1");
    const std::string longName(300, 'n');
    values.SetValue(TMapMarks::kMarkName, longName);
    TMarksList list;
    list.dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
    std::vector<std::string> shown;
    SetMessageSink([&shown](std::string_view text) { shown.emplace_back(text); });
    Answer<TMarksList> answer([&](TMarksList &l) {
        {
            Answer<QDialog> properties(
                [](QDialog &d) {
                    const QList<QLineEdit *> edits = d.findChildren<QLineEdit *>();
                    ASSERT_EQ(edits.size(), 2);
                    EXPECT_EQ(edits[0]->text(), QStringLiteral("K1"));
                    edits[0]->setText(QStringLiteral("VALVE"));
                    for (QPushButton *b : d.findChildren<QPushButton *>())
                        if (b->text() == QStringLiteral("Ok")) QTest::mouseClick(b, Qt::LeftButton);
                },
                QString::fromUtf8("Параметры нового значка"));
            l.N8Click();
        }
        {
            Answer<QDialog> cancelled([](QDialog &d) { d.reject(); }, QString::fromUtf8("Параметры нового значка"));
            l.N8Click();
        }
        l.GUID1Click();
        l.reject();
    });
    list.Execute(marks, 1);
    SetMessageSink({});
    EXPECT_EQ(values.GetValue(TMapMarks::kMarkKey), "VALVE");
    // The name, longer than the dialog's field, stays whole: it was not edited.
    EXPECT_EQ(values.GetValue(TMapMarks::kMarkName), longName);
    // The collection of a multi-state object has no GUID: the box shows it empty.
    EXPECT_EQ(shown, (std::vector<std::string>{""}));
    marks->Release();
}

TEST_F(CommMarkHooks, OtherCollectionsAreNotTheCommsConcern)
{
    TMapMarks *other = newCollection(3);
    std::unique_ptr<TMarksList> list = control.NewCommMarksList();
    const TMapComm &pageDevice = *d.page(0).get_Layer(0)->get_CommObject(0);
    Answer<TMarksList> answer([&](TMarksList &l) {
        l.N2Click(); // index 1, which a comm of the document uses in the library
        l.setCurrentIndex(0);
        l.N4Click();
        l.reject();
    });
    list->Execute(other, 1);
    EXPECT_EQ(other->get_Count(), 2);
    EXPECT_EQ(pageDevice.get_MarkIndex(), 1);
    EXPECT_EQ(d.usesByGuid(), uses);
    other->Release();
}

TEST(MarksList, RowsBelowTheWindowScrollIntoView)
{
    TMapMarks *marks = newCollection(30); // 5 rows, 3 of them shown
    TMarksList list;
    Answer<TMarksList> answer([&](TMarksList &l) {
        CellGrid &grid = *l.list();
        EXPECT_TRUE(grid.verticalScrollBar()->isVisible());
        EXPECT_EQ(grid.topRow(), 2) << "the current mark 29 is in the last row";
        const gdi::Rect cell = grid.cellRect(1, 4);
        EXPECT_EQ(cell.top, 2 * 49);
        // A click on the cell shown there makes mark 29 current.
        QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(cell.left + 10, cell.top + 10));
        EXPECT_EQ(l.currentIndex(), 29);
        l.setCurrentIndex(0);
        EXPECT_EQ(grid.topRow(), 0);
        l.OkButtonClick();
    });
    EXPECT_EQ(list.Execute(marks, 29), 0);
    marks->Release();
}
