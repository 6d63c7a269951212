/*
 * Drives the editor widget with key, mouse and wheel events and checks both its model and the
 * pixels it paints. Text-area checks read the image returned by textAreaImage, whose row 0 is the
 * top of the first text row; the caret check grabs the whole widget, so it adds the title height,
 * as the mouse positions over the text do. Key events go straight to the widget through sendEvent,
 * and clipboard commands are tested on key release.
 */
#include "codeedit/KivQuillpad.h"

#include "platform/text/Cp1251.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGrey = qRgb(0x7F, 0x7F, 0x7F);
const QRgb kRed = qRgb(0xFF, 0, 0);

// Spaces put no glyph pixels in the text area, so the selection and caret tests can compare exact
// colours.
std::string spaces(int n) { return std::string(size_t(n), ' '); }

// sendEvent delivers before it returns, so the result can be checked at once without an event
// loop. text stays empty for keys that type nothing.
void sendKey(QWidget &w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
             const QString &text = QString(), bool autoRepeat = false)
{
    QKeyEvent event(type, key, mods, text, autoRepeat);
    QApplication::sendEvent(&w, &event);
}

struct Editor : ::testing::Test {
    TKivQuillpad editor;
    void SetUp() override { editor.resize(300, 200); }
    const QImage &area() const { return editor.textAreaImage(); }
    // Relative to the text-area image, without the title height.
    int rowTop(int row) const { return row * editor.cell().cy; }
};

} // namespace

TEST_F(Editor, GutterIsGreyInsideAWhiteFrame)
{
    editor.set_Body("x");
    const int y = 30;
    EXPECT_EQ(area().pixel(0, y), kWhite);
    // Columns 1 to 13 are the grey gutter, 0 and 14 its white frame, and text cells begin at x 20.
    for (int x = 1; x <= 13; ++x) ASSERT_EQ(area().pixel(x, y), kGrey) << x;
    EXPECT_EQ(area().pixel(14, y), kWhite);
    EXPECT_EQ(area().pixel(7, 0), kWhite);
    for (int x = 15; x < 20; ++x) ASSERT_EQ(area().pixel(x, y), kWhite) << x;
}

TEST_F(Editor, ErrorMarkSitsInTheGutterOfTheMarkedRowOnly)
{
    std::string body = "0";
    for (int i = 1; i < 50; ++i) body += "\r\n" + std::to_string(i);
    editor.set_Body(body);
    editor.set_MarkLine(2);
    const int cy = editor.cell().cy;
    const int first = editor.model().firstVisibleLine();
    const int top = rowTop(1 - first);
    // Counts red pixels in a half-open box. Rows are clipped to the image because QImage::pixel is
    // not valid outside it, and a row's bottom may lie past the image.
    auto redIn = [&](int y0, int y1, int x0, int x1) {
        int red = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, area().height()); ++y)
            for (int x = x0; x < x1; ++x) red += area().pixel(x, y) == kRed;
        return red;
    };
    EXPECT_GT(redIn(top, top + cy - 5, 6, 10), 0);       // the stroke
    EXPECT_GT(redIn(top + cy - 4, top + cy, 6, 10), 0);  // the dot
    EXPECT_EQ(redIn(0, area().height(), 0, 6), 0);
    EXPECT_EQ(redIn(0, area().height(), 10, 15), 0);
    EXPECT_EQ(redIn(0, top, 0, 15) + redIn(top + cy, area().height(), 0, 15), 0);

    // Scrolled away from the marked line: no mark at all.
    editor.FindTextA("40");
    editor.Paint();
    EXPECT_EQ(redIn(0, area().height(), 0, 15), 0);
    // A mark past the text shows nothing either.
    editor.set_MarkLine(80);
    EXPECT_EQ(redIn(0, area().height(), 0, 15), 0);
}

TEST_F(Editor, SelectionInvertsEmptyCellsAndNothingLeftOfX20)
{
    editor.set_Body(spaces(60) + "\r\n" + spaces(60) + "\r\n" + spaces(60));
    const int cx = editor.cell().cx;
    // Select from (0, 7) to (1, 10), then scroll right by 5 columns.
    sendKey(editor, QEvent::KeyPress, Qt::Key_Home);
    for (int i = 0; i < 7; ++i) sendKey(editor, QEvent::KeyPress, Qt::Key_Right);
    sendKey(editor, QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    for (int i = 0; i < 3; ++i) sendKey(editor, QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(editor.model().selectionLength(), 64);
    // The second scroll bar found is the horizontal one; the first is the vertical.
    editor.findChildren<QScrollBar *>()[1]->setValue(5);
    ASSERT_EQ(editor.model().firstVisibleColumn(), 5);

    const int y0 = rowTop(0) + 1, y1 = rowTop(1) + 1, y2 = rowTop(2) + 1;
    // With first column 5, column 7 is drawn 2 cells and column 10 is drawn 5 cells right of the
    // text edge at 20.
    const int x7 = 20 + 2 * cx, x10 = 20 + 5 * cx;
    // First line: from its start column to the right edge.
    EXPECT_EQ(area().pixel(x7 - 1, y0), kWhite);
    EXPECT_EQ(area().pixel(x7, y0), kBlack);
    EXPECT_EQ(area().pixel(area().width() - 1, y0), kBlack);
    // Last line: from column 0, which lies left of the view, to its end column; the part
    // left of x 20 stays as it was.
    EXPECT_EQ(area().pixel(19, y1), kWhite);
    EXPECT_EQ(area().pixel(14, y1), kWhite);
    EXPECT_EQ(area().pixel(13, y1), kGrey);
    EXPECT_EQ(area().pixel(20, y1), kBlack);
    EXPECT_EQ(area().pixel(x10 - 1, y1), kBlack);
    EXPECT_EQ(area().pixel(x10, y1), kWhite);
    EXPECT_EQ(area().pixel(40, y2), kWhite);
}

TEST_F(Editor, CaretStandsAtItsColumnAndBlinks)
{
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    ASSERT_TRUE(editor.hasFocus());
    editor.set_Body(spaces(30) + "\r\n" + spaces(30));
    editor.findChildren<QScrollBar *>()[1]->setValue(2);
    sendKey(editor, QEvent::KeyPress, Qt::Key_Down);
    for (int i = 0; i < 6; ++i) sendKey(editor, QEvent::KeyPress, Qt::Key_Right);
    ASSERT_EQ(editor.model().caret(), (TextPosition{1, 6}));
    // Read back instead of taken as 2, because moving the caret may scroll the view.
    const int fvc = editor.model().firstVisibleColumn();
    // The caret is drawn one pixel left of its cell, which starts at 20 + (6 - fvc) * cx.
    const int x = 19 + (6 - fvc) * editor.cell().cx;
    const int y = editor.titleHeight() + editor.cell().cy + 1;

    // PaintCaret flips the caret: this first call shows it, the second hides it.
    editor.PaintCaret();
    ASSERT_TRUE(editor.caretShown());
    QImage shot = editor.grab().toImage();
    EXPECT_EQ(shot.pixel(x, y), kBlack);
    EXPECT_EQ(shot.pixel(x - 1, y), kWhite);
    EXPECT_EQ(shot.pixel(x + 1, y), kWhite);
    EXPECT_EQ(shot.pixel(x, y - editor.cell().cy), kWhite);

    editor.PaintCaret();
    EXPECT_FALSE(editor.caretShown());
    shot = editor.grab().toImage();
    EXPECT_EQ(shot.pixel(x, y), kWhite);
}

TEST_F(Editor, ScrollBarsFollowTheText)
{
    std::string body = "x";
    for (int i = 1; i < 100; ++i) body += "\r\nx";
    body += spaces(200);
    editor.set_Body(body);
    const QList<QScrollBar *> bars = editor.findChildren<QScrollBar *>();
    // The limit is the text size less the visible part: 100 lines, and a longest line of 1 + 200
    // characters.
    EXPECT_EQ(bars[0]->maximum(), 100 - editor.model().visibleRows());
    EXPECT_EQ(bars[1]->maximum(), 201 - editor.model().visibleColumns());
    bars[0]->setValue(30);
    EXPECT_EQ(editor.model().firstVisibleLine(), 30);
    // An angle of 120 is one wheel notch away from the user, which moves up one line, from 30 to
    // 29.
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&editor, &wheel);
    EXPECT_EQ(editor.model().firstVisibleLine(), 29);
}

TEST_F(Editor, KeyboardTypingAndIgnoredKeys)
{
    editor.set_Body("ab");
    sendKey(editor, QEvent::KeyPress, Qt::Key_End);
    // The typed text decides and not the key code: Ж is stored as its Windows-1251 byte C6.
    sendKey(editor, QEvent::KeyPress, Qt::Key_Semicolon, Qt::NoModifier, QStringLiteral("Ж"));
    sendKey(editor, QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    sendKey(editor, QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    sendKey(editor, QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    sendKey(editor, QEvent::KeyPress, Qt::Key_PageUp);
    // This character has no Windows-1251 byte, so nothing is inserted.
    sendKey(editor, QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x4E2D)));
    EXPECT_EQ(editor.get_Body(), "ab\xC6");
    sendKey(editor, QEvent::KeyPress, Qt::Key_Return);
    sendKey(editor, QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_EQ(editor.get_Body(), "ab\xC6\r\nq");
}

TEST_F(Editor, ClipboardConvertsAndPastesOncePerPress)
{
    QClipboard *clipboard = QApplication::clipboard();
    editor.set_Body("12");
    sendKey(editor, QEvent::KeyPress, Qt::Key_Right);
    clipboard->setText(QStringLiteral("Ж\nя"));
    // A held Ctrl+V: the repeated releases are ignored, the real one pastes.
    sendKey(editor, QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QString(), true);
    sendKey(editor, QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QString(), true);
    sendKey(editor, QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    // The bare line feed was pasted as CR LF. The literal is split because "\xFF2" would be read
    // as one longer hex escape.
    EXPECT_EQ(editor.get_Body(), "1\xC6\r\n\xFF" "2");

    // The paste left the caret at column 1, so Shift+End selects just the pasted letter.
    sendKey(editor, QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier);
    sendKey(editor, QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("Ж"));
    sendKey(editor, QEvent::KeyRelease, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(editor.get_Body(), "1\r\n\xFF" "2");
    EXPECT_EQ(clipboard->text(), QStringLiteral("Ж"));
    sendKey(editor, QEvent::KeyRelease, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(editor.get_Body(), "1\xC6\r\n\xFF" "2");
}

TEST_F(Editor, ContextMenuEnablesItemsAndRunsCommands)
{
    QApplication::clipboard()->clear();
    editor.set_Body("abc");
    QMenu *menu = editor.contextMenu();
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Копировать"));
    EXPECT_EQ(items[3]->text(), QStringLiteral("Удалить"));

    // The menu opens on release of the right button and its items are enabled at that moment, from
    // the selection and the clipboard; both are empty here.
    QTest::mouseRelease(&editor, Qt::RightButton, Qt::NoModifier, QPoint(40, 50));
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_FALSE(items[2]->isEnabled());
    menu->hide();

    sendKey(editor, QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier);
    QApplication::clipboard()->setText(QStringLiteral("z"));
    QTest::mouseRelease(&editor, Qt::RightButton, Qt::NoModifier, QPoint(40, 50));
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_TRUE(items[2]->isEnabled());
    menu->hide();
    items[3]->trigger();
    EXPECT_EQ(editor.get_Body(), "");
    items[2]->trigger();
    EXPECT_EQ(editor.get_Body(), "z");
}

TEST_F(Editor, ContextMenuShowsAGlyphForEachClipboardCommand)
{
    QMenu *menu = editor.contextMenu();
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    // The menu is shown before it is grabbed, so its items have been laid out and actionGeometry
    // matches the image.
    menu->popup(QPoint(0, 0));
    const QImage shown = menu->grab().toImage();
    menu->hide();
    // The colours in the light band left of an item's caption, where its glyph is drawn.
    auto bandColours = [&](QAction *item) {
        const QRect row = menu->actionGeometry(item);
        QSet<QRgb> colours;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x < row.left() + 16; ++x) colours.insert(shown.pixel(x, y));
        return colours;
    };
    QList<QImage> glyphs;
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(items[i]->icon().isNull()) << i;
        // A plain band has one colour, as the fourth item shows; more than three mean a glyph was
        // painted.
        EXPECT_GT(bandColours(items[i]).size(), 3) << "no glyph drawn for item " << i;
        glyphs << items[i]->icon().pixmap(16, 16).toImage();
    }
    // The three icons must differ pairwise, or one drawing used twice would pass.
    EXPECT_NE(glyphs[0], glyphs[1]);
    EXPECT_NE(glyphs[1], glyphs[2]);
    EXPECT_NE(glyphs[0], glyphs[2]);
    EXPECT_TRUE(items[3]->icon().isNull());
    EXPECT_EQ(bandColours(items[3]).size(), 1);
}

TEST_F(Editor, MouseClickPlacesTheCaretAndDragSelects)
{
    editor.set_Body("abcdef\r\nxyz");
    const CellSize c = editor.cell();
    const int top = editor.titleHeight();
    // Two cells and one pixel right of the text edge at 20 is inside column 2.
    QTest::mousePress(&editor, Qt::LeftButton, Qt::NoModifier, QPoint(20 + 2 * c.cx + 1, top + 1));
    EXPECT_EQ(editor.model().caret(), (TextPosition{0, 2}));
    // A drag is a move with no changed button and the left one held. Column 9 is past the end of
    // "xyz", so the caret is clamped to 3.
    QMouseEvent drag(QEvent::MouseMove, QPointF(20 + 9 * c.cx, top + c.cy + 1), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &drag);
    EXPECT_EQ(editor.model().caret(), (TextPosition{1, 3}));
    EXPECT_EQ(editor.get_SelectedText(), "cdef\r\nxyz");
}

TEST_F(Editor, TitleSubTitleAndColours)
{
    editor.set_Title(cp1251::fromUtf8("function Проба()"));
    editor.set_SubTitle("}");
    editor.set_Body("  x = 1;");
    EXPECT_EQ(editor.get_CodeComplete(), cp1251::fromUtf8("function Проба()\r\n  x = 1;\r\n}"));
    EXPECT_GE(editor.titleHeight(), 40);
    EXPECT_GE(editor.subTitleHeight(), 20);
    // 200 is the height given in SetUp; what the titles and the horizontal scroll bar leave is the
    // text area.
    EXPECT_EQ(editor.textAreaImage().height(),
              200 - editor.titleHeight() - editor.subTitleHeight() - editor.findChildren<QScrollBar *>()[1]->height());

    EXPECT_EQ(editor.GetColor(2), 0xFF5F5Fu);
    editor.SetColor(2, 0x123456);
    // Index 5 is not a colour the editor stores: the write is ignored, and reading gives 0 and an
    // empty name.
    editor.SetColor(5, 0x1);
    EXPECT_EQ(editor.GetColor(2), 0x123456u);
    EXPECT_EQ(editor.GetColor(5), 0u);
    EXPECT_EQ(editor.GetColorName(5), "");
    // A font size of 0 falls back to the default instead of a zero-high cell.
    editor.FontSize = 0;
    editor.Paint();
    EXPECT_GT(editor.cell().cy, 0);
}
