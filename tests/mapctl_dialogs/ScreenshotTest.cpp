// Pictures of the marks list (with its menu open), the vector-mark editor and the comm editor
// (also with the node editor open) as real windows show them, kept with the build for people to look at. They run only on a window
// system (under Xvfb); elsewhere they are skipped.
#include "DialogTestSupport.h"

#include "mapctl/dialogs/CellGrid.h"
#include "mapctl/dialogs/TCommEdit.h"
#include "mapctl/dialogs/TMarksList.h"
#include "mapctl/dialogs/TVMarkEdit.h"
#include "mapctl/toolwindows/TNodeEdit.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

bool windowSystem()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void save(const QImage &shot, const char *name)
{
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QP_SCREENSHOT_DIR);
    const QString file = QStringLiteral(QP_SCREENSHOT_DIR "/") + QString::fromLatin1(name);
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}

// A small collection: a valve, a pump, a switch and a lamp.
void addSampleMarks(TMapMarks *marks)
{
    const auto add = [marks] { return marks->get_Items(marks->Add()); };
    TMapMark *valve = add();
    valve->AddFigure(ftTriangle, 2, 2, 2, 22, 16, 12, 0, 0, 0, 0x00C000, 1);
    valve->AddFigure(ftTriangle, 30, 2, 30, 22, 16, 12, 0, 0, 0, 0x00C000, 1);
    TMapMark *pump = add();
    pump->AddFigure(ftEllipse, 2, 2, 32, 32, 0, 0, 0, 0, 0x800000, 0xFFC080, 2);
    pump->AddFigure(ftLine, 17, 2, 32, 17, 0, 0, 0, 0, 0x800000, -1, 2);
    TMapMark *breaker = add();
    breaker->AddFigure(ftRectangle, 2, 2, 34, 20, 0, 0, 0, 0, 0, 0xE0E0E0, 1);
    breaker->AddFigure(ftLine, 6, 16, 28, 6, 0, 0, 0, 0, 0x0000FF, -1, 2);
    TMapMark *lamp = add();
    lamp->AddFigure(ftEllipse, 4, 4, 28, 28, 0, 0, 0, 0, 0, 0x00FFFF, 1);
    lamp->AddFigure(ftSector, 0, 0, 32, 32, 32, 0, 0, 0, 0x0080FF, -1, 2);
}

TMapMarks *sampleMarks()
{
    auto *marks = new TMapMarks;
    addSampleMarks(marks);
    return marks;
}

} // namespace

TEST(Screenshot, MarksListWithItsMenu)
{
    if (!windowSystem()) GTEST_SKIP() << "needs a window system";
    TMapMarks *marks = sampleMarks();
    TMarksList list;
    QImage window, menu;
    Answer<TMarksList> answer([&](TMarksList &l) {
        QTest::qWait(300); // let the window system map and paint it
        window = l.screen()->grabWindow(l.winId()).toImage();
        const QPoint at = l.list()->mapToGlobal(QPoint(120, 30));
        l.popupMenu()->popup(at);
        QTest::qWait(300);
        const QRect area(l.frameGeometry().topLeft(), l.popupMenu()->geometry().bottomRight() + QPoint(8, 8));
        menu = l.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        l.popupMenu()->hide();
        l.reject();
    });
    list.Execute(marks, 1);
    EXPECT_EQ(window.size() / window.devicePixelRatio(), QSize(365, 217));
    save(window, "marks-list.png");
    save(menu, "marks-list-menu.png");
    marks->Release();
}

TEST(Screenshot, VectorMarkEditor)
{
    if (!windowSystem()) GTEST_SKIP() << "needs a window system";
    TMapMarks *marks = sampleMarks();
    TMapMark *pump = marks->get_Items(1);
    TVMarkEdit editor;
    QImage window;
    Answer<TVMarkEdit> answer([&](TVMarkEdit &e) {
        QTest::mouseClick(e.zoomInButton(), Qt::LeftButton);
        QTest::mouseClick(e.zoomInButton(), Qt::LeftButton);
        QTest::mouseClick(e.canvas(), Qt::LeftButton, {}, {45, 45}); // the pump's circle
        moveWith(e.canvas(), {60, 50}, Qt::NoButton);
        QTest::qWait(300);
        window = e.screen()->grabWindow(e.winId()).toImage();
        e.reject();
    });
    editor.Execute(pump);
    // 219 x 217, wider only as far as the title bar needs for the caption.
    EXPECT_EQ(window.height() / window.devicePixelRatio(), 217);
    EXPECT_GE(window.width() / window.devicePixelRatio(), 219);
    save(window, "vector-mark-editor.png");
    marks->Release();
}

TEST(Screenshot, CommEditorWithTheNodeEditor)
{
    if (!windowSystem()) GTEST_SKIP() << "needs a window system";
    TMapDocument *doc = new TMapDocument;
    addSampleMarks(doc->commMarks());
    doc->pages()->Add();
    TMapCommLevels &levels = *doc->pages()->get_Page(0)->commLevels();
    TMapComms &comms = *levels.get_Layer(levels.Add());
    // A switch with two terminals: closed (the breaker) and open (the valve).
    TMapComm *device = comms.get_CommObject(comms.Add());
    device->AddNode(100, 100);
    device->AddNode(100, 112);
    device->AddNode(136, 112);
    device->set_MarkIndex(2);
    device->SaveState();
    device->get_Node(2)->setFlags(0x40);
    device->set_MarkIndex(0);
    device->SaveState();
    TMarksList list;
    TCommEdit editor;
    QImage window, withNodeEditor;
    Answer<TCommEdit> answer([&](TCommEdit &e) {
        QTest::mouseClick(e.zoomInButton(), Qt::LeftButton);
        moveWith(e.canvas(), {60, 50}, Qt::NoButton);
        QTest::qWait(300);
        window = e.screen()->grabWindow(e.winId()).toImage();
        QTest::mouseClick(e.canvas(), Qt::RightButton, {}, {72, 24}); // node 2
        QTest::qWait(300);
        const QRect shown = e.frameGeometry().united(e.nodeEditor().window()->frameGeometry()).adjusted(-4, -4, 4, 4);
        withNodeEditor = e.screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height()).toImage();
        e.reject();
    });
    editor.Execute(device, doc->commMarks(), &list);
    EXPECT_EQ(window.height() / window.devicePixelRatio(), 213);
    EXPECT_GE(window.width() / window.devicePixelRatio(), 242);
    save(window, "comm-editor.png");
    save(withNodeEditor, "comm-editor-node-editor.png");
    doc->Release();
}
