// The vector-mark editor offscreen: each figure tool draws its figure with two clicks on the
// canvas (points as the tool table gives them), the selection tool picks figures and drags
// their handles, the colour panels, border width and delete button act on the selected
// figure, and zoom and pan keep to their limits.
#include "DialogTestSupport.h"

#include "mapctl/dialogs/TVMarkEdit.h"

#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace {

struct Points {
    FigurePoint p[4];
};

// Runs the editor on a fresh mark of its own and hands it to the test while it is shown.
struct MarkEditor : ::testing::Test {
    TMapMarks *marks = new TMapMarks;
    TMapMark *mark = marks->get_Items(marks->Add());
    std::optional<COLORREF> colorAnswer;
    int colorQuestions = 0;

    ~MarkEditor() override { marks->Release(); }

    void run(const std::function<void(TVMarkEdit &)> &steps)
    {
        TVMarkEdit editor;
        editor.askColor = [this](COLORREF, QWidget *) {
            ++colorQuestions;
            return colorAnswer;
        };
        Answer<TVMarkEdit> answer([&](TVMarkEdit &e) {
            steps(e);
            e.reject();
        });
        editor.Execute(mark);
        EXPECT_EQ(mark->selectedFigure(), -1) << "the editor leaves no figure selected";
    }
    static void click(TVMarkEdit &e, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(e.canvas(), button, {}, at);
    }
    static void drag(TVMarkEdit &e, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(e.canvas(), button, {}, from);
        moveWith(e.canvas(), to, button);
        QTest::mouseRelease(e.canvas(), button, {}, to);
    }
};

} // namespace

TEST_F(MarkEditor, EachToolDrawsItsFigureWithTwoClicks)
{
    struct Case {
        int type;
        QPoint first, second;
        Points points;
    } cases[] = {
        {1, {10, 10}, {30, 20}, {{{10, 10}, {30, 20}, {0, 0}, {0, 0}}}},
        {2, {10, 10}, {30, 20}, {{{10, 10}, {30, 20}, {0, 0}, {0, 0}}}},
        {3, {10, 10}, {30, 20}, {{{10, 10}, {30, 20}, {0, 0}, {0, 0}}}},
        {4, {10, 10}, {30, 20}, {{{10, 10}, {30, 10}, {30, 20}, {10, 20}}}},
        {5, {20, 5}, {30, 25}, {{{20, 5}, {30, 25}, {10, 25}, {0, 0}}}},
        {6, {10, 10}, {30, 20}, {{{10, 10}, {30, 20}, {20, 15}, {20, 15}}}},
        // Drawn leftwards and upwards: the sector's centre uses the distances.
        {6, {30, 20}, {10, 10}, {{{30, 20}, {10, 10}, {40, 25}, {40, 25}}}},
    };
    for (const Case &c : cases) {
        mark->DeleteFigure(0);
        run([&](TVMarkEdit &e) {
            QTest::mouseClick(e.figureTool(c.type), Qt::LeftButton);
            ASSERT_TRUE(e.figureTool(c.type)->isChecked());
            click(e, c.first);
            EXPECT_EQ(e.firstPoint(), c.first);
            EXPECT_EQ(mark->get_FiguresCount(), 0);
            click(e, c.second);
            ASSERT_EQ(mark->get_FiguresCount(), 1) << c.type;
            const TMapFigure &f = *mark->GetFigure(0);
            EXPECT_EQ(f.type, c.type);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(f.p[i], c.points.p[i]) << c.type << " point " << i;
            // New figures take the panels' colours (white fill) and the width; the selection
            // tool is down again.
            EXPECT_EQ(f.borderColor, 0);
            EXPECT_EQ(f.fillColor, 0xFFFFFF);
            EXPECT_EQ(f.borderWidth, 1);
            EXPECT_TRUE(e.selectTool()->isChecked());
            EXPECT_EQ(e.firstPoint().x(), -1);
        });
    }
}

TEST_F(MarkEditor, ToolButtonDropsAFigureWaitingForItsSecondClick)
{
    run([&](TVMarkEdit &e) {
        QTest::mouseClick(e.figureTool(2), Qt::LeftButton);
        click(e, {10, 10});
        QTest::mouseClick(e.figureTool(3), Qt::LeftButton);
        EXPECT_EQ(e.firstPoint().x(), -1);
        click(e, {40, 40});
        click(e, {60, 50});
        ASSERT_EQ(mark->get_FiguresCount(), 1);
        EXPECT_EQ(mark->GetFigure(0)->type, 3);
        EXPECT_EQ(mark->GetFigure(0)->p[0], (FigurePoint{40, 40}));
    });
}

TEST_F(MarkEditor, HandlesOfTheSelectedFigureDrag)
{
    mark->AddFigure(2, 20, 20, 60, 50, 0, 0, 0, 0, 0, 0x00FF00, 2);
    run([&](TVMarkEdit &e) {
        click(e, {40, 30}); // selects the rectangle
        EXPECT_EQ(mark->selectedFigure(), 0);
        EXPECT_EQ(e.draggedHandle(), 0);
        // Handle 2, the second corner: only it moves.
        drag(e, {60, 50}, {80, 70});
        const TMapFigure &f = *mark->GetFigure(0);
        EXPECT_EQ(f.p[0], (FigurePoint{20, 20}));
        EXPECT_EQ(f.p[1], (FigurePoint{80, 70}));
        EXPECT_EQ(e.draggedHandle(), 0) << "released";
        // The handle squares are half-open: 3 units left of a point hits, 3 right does not.
        QTest::mousePress(e.canvas(), Qt::LeftButton, {}, {17, 20});
        EXPECT_EQ(e.draggedHandle(), 1);
        QTest::mouseRelease(e.canvas(), Qt::LeftButton, {}, {17, 20});
        // On the figure off its points: no handle, the figure stays selected.
        QTest::mousePress(e.canvas(), Qt::LeftButton, {}, {23, 22});
        EXPECT_EQ(e.draggedHandle(), 0);
        EXPECT_EQ(mark->selectedFigure(), 0);
        QTest::mouseRelease(e.canvas(), Qt::LeftButton, {}, {23, 22});
        // A rectangle has no handles on its unused points at (0, 0).
        QTest::mousePress(e.canvas(), Qt::LeftButton, {}, {0, 0});
        EXPECT_EQ(e.draggedHandle(), 0);
        EXPECT_EQ(mark->selectedFigure(), -1);
        QTest::mouseRelease(e.canvas(), Qt::LeftButton, {}, {0, 0});
    });
}

TEST_F(MarkEditor, PanelsAndWidthShowAndSetTheSelectedFigure)
{
    mark->AddFigure(3, 10, 10, 40, 40, 0, 0, 0, 0, 0x112233, -1, 4);
    mark->AddFigure(2, 60, 60, 90, 90, 0, 0, 0, 0, 0, 0, 1);
    run([&](TVMarkEdit &e) {
        click(e, {25, 25});
        EXPECT_EQ(e.borderPanel()->color(), 0x112233);
        EXPECT_EQ(e.fillPanel()->color(), -1);
        EXPECT_EQ(e.widthEdit()->value(), 4);
        // Red border; white fill means none.
        colorAnswer = 0x0000FF;
        e.borderPanel()->onClick();
        colorAnswer = 0xFFFFFF;
        e.fillPanel()->onClick();
        EXPECT_EQ(e.fillPanel()->color(), -1);
        colorAnswer = std::nullopt; // cancelled: nothing changes
        e.borderPanel()->onClick();
        EXPECT_EQ(colorQuestions, 3);
        e.widthEdit()->setValue(7);
        const TMapFigure &f = *mark->GetFigure(0);
        EXPECT_EQ(f.borderColor, 0x0000FF);
        EXPECT_EQ(f.fillColor, -1);
        EXPECT_EQ(f.borderWidth, 7);
        // An empty width text puts "1" back.
        QTest::keyClick(e.widthEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e.widthEdit(), Qt::Key_Backspace);
        EXPECT_EQ(e.widthEdit()->text(), QStringLiteral("1"));
        EXPECT_EQ(f.borderWidth, 1);
        // The other figure keeps its own values.
        EXPECT_EQ(mark->GetFigure(1)->borderWidth, 1);
        EXPECT_EQ(mark->GetFigure(1)->fillColor, 0);
    });
}

TEST_F(MarkEditor, DeleteRemovesTheSelectedFigure)
{
    mark->AddFigure(2, 10, 10, 30, 30, 0, 0, 0, 0, 0, 0, 1);
    mark->AddFigure(3, 50, 50, 80, 80, 0, 0, 0, 0, 0, 0, 1);
    run([&](TVMarkEdit &e) {
        QTest::mouseClick(e.deleteButton(), Qt::LeftButton); // nothing selected
        EXPECT_EQ(mark->get_FiguresCount(), 2);
        click(e, {60, 65});
        QTest::mouseClick(e.deleteButton(), Qt::LeftButton);
        ASSERT_EQ(mark->get_FiguresCount(), 1);
        EXPECT_EQ(mark->GetFigure(0)->type, 2);
        EXPECT_EQ(mark->selectedFigure(), -1);
    });
}

TEST_F(MarkEditor, ZoomAndPanKeepToTheirLimits)
{
    mark->AddFigure(2, 10, 10, 30, 30, 0, 0, 0, 0, 0, 0x0000FF, 1);
    run([&](TVMarkEdit &e) {
        EXPECT_EQ(e.windowTitle(), QString::fromUtf8("Редактор значка"));
        for (int i = 0; i < 4; ++i) QTest::mouseClick(e.zoomInButton(), Qt::LeftButton);
        EXPECT_EQ(e.zoom(), 4);
        EXPECT_EQ(e.windowTitle(), QString::fromUtf8("Редактор значка (400%)"));
        // At 400 % the canvas pixel (80, 80) is the mark point (20, 20), inside the figure.
        click(e, {80, 80});
        EXPECT_EQ(mark->selectedFigure(), 0);
        moveWith(e.canvas(), {81, 82}, Qt::NoButton);
        EXPECT_EQ(e.statusText(), QStringLiteral("   X= 20   Y= 20"));
        for (int i = 0; i < 5; ++i) QTest::mouseClick(e.zoomOutButton(), Qt::LeftButton);
        EXPECT_EQ(e.zoom(), 1);
        EXPECT_EQ(e.windowTitle(), QString::fromUtf8("Редактор значка (100%)"));
        // A right drag towards the bottom right never moves the mark off the corner ...
        drag(e, {10, 10}, {60, 70}, Qt::RightButton);
        EXPECT_EQ(e.panX(), 0);
        EXPECT_EQ(e.panY(), 0);
        // ... towards the top left it shows the mark's far side.
        drag(e, {60, 70}, {20, 50}, Qt::RightButton);
        EXPECT_EQ(e.panX(), -40);
        EXPECT_EQ(e.panY(), -20);
        const QImage canvas = e.canvas()->render();
        EXPECT_EQ(gdi::FromQRgb(canvas.pixel(0, 0)), 0x7F7F7Fu);
        // The rectangle's 10..30 now lies at -30..-10 across: off the canvas.
        EXPECT_EQ(gdi::FromQRgb(canvas.pixel(5, 5)), 0x7F7F7Fu);
        click(e, {100, 100}); // (100, 100) - (-40, -20) = (140, 120): no figure
        EXPECT_EQ(mark->selectedFigure(), -1);
    });
}
