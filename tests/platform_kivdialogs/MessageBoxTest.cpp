/*
 * Opens message boxes and checks their look, their results and the optional input line. Tests of
 * the look build a box and inspect its child widgets without running it. Tests of the results call
 * exec(), which blocks, so a ModalDriver made beforehand acts from a timer inside the dialog's own
 * event loop.
 */
#include "ModalDriver.h"

#include "platform/kivdialogs/MessageBox.h"
#include "platform/kivdialogs/TColor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kivdialogs;

namespace {

BoxTexts texts(QString button2 = QStringLiteral("Не удалять"))
{
    BoxTexts t;
    t.caption = QStringLiteral("Plotwise");
    // Holds a lone CR and a CR LF pair; the box must show each as one line break.
    t.text = QStringLiteral("Удаляемый значок используется (2).\rУдаление невозможно!\r\nКонец");
    t.button1 = QStringLiteral("Удалить");
    t.button2 = button2;
    t.icon = QStringLiteral("ICONWARNING");
    t.textColor = std::int32_t(0x80000008u);
    t.backColor = 0x0000FF00;
    return t;
}

// Matches the whole caption and returns null if no button has it.
QPushButton *button(QDialog &d, const QString &text)
{
    for (QPushButton *b : d.findChildren<QPushButton *>())
        if (b->text() == text) return b;
    return nullptr;
}

} // namespace

TEST(MessageBox, ShowsTheTextsIconAndColours)
{
    MessageBox box(texts());
    EXPECT_EQ(box.windowTitle(), "Plotwise");
    QLabel *text = box.findChild<QLabel *>("text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(),
              QStringLiteral("Удаляемый значок используется (2).\nУдаление невозможно!\nКонец"));
    // Plain text keeps Qt from taking a caller's text that looks like markup as rich text.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_TRUE(box.findChild<QLabel *>("icon"));
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(box.palette().color(QPalette::WindowText),
              colorFromTColor(std::int32_t(0x80000008u)));
    EXPECT_EQ(box.findChildren<QPushButton *>().size(), 2);
    EXPECT_EQ(box.findChild<QLineEdit *>(), nullptr);

    // The second button is left out without a caption; unknown icon names show none.
    BoxTexts plain = texts(QString());
    plain.icon = QStringLiteral("NOSUCHICON");
    MessageBox single(plain);
    EXPECT_EQ(single.findChildren<QPushButton *>().size(), 1);
    EXPECT_FALSE(single.findChild<QLabel *>("icon"));
}

TEST(MessageBox, IconNames)
{
    for (const char *name : {"ICONWARNING", "ICONQUESTION", "ICONLOGO"})
        EXPECT_FALSE(iconForName(QString::fromLatin1(name)).isNull()) << name;
    // Names are matched with their case, and an unknown or empty one gives a null icon.
    EXPECT_TRUE(iconForName(QStringLiteral("iconwarning")).isNull());
    EXPECT_TRUE(iconForName(QString()).isNull());
}

TEST(MessageBox, ResultsOfTheButtonsAndTheFrame)
{
    struct Case { std::function<void(QDialog &)> close; int result; };
    const Case cases[] = {
        {[](QDialog &d) { QTest::mouseClick(button(d, QStringLiteral("Удалить")), Qt::LeftButton); }, 1},
        {[](QDialog &d) { QTest::mouseClick(button(d, QStringLiteral("Не удалять")), Qt::LeftButton); }, 2},
        {[](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, 0},
        {[](QDialog &d) { d.close(); }, 0},
    };
    for (const Case &c : cases) {
        MessageBox box(texts());
        // Must exist before exec(), which returns only once the dialog is closed.
        ModalDriver driver(c.close);
        EXPECT_EQ(box.exec(), c.result);
        EXPECT_TRUE(driver.answered());
    }
}

TEST(MessageBox, InputBoxEditIsLimited)
{
    MessageBox box(texts(), QStringLiteral("start"), 5);
    ModalDriver driver([](QDialog &d) {
        QLineEdit *edit = d.findChild<QLineEdit *>();
        // A failed ASSERT leaves just this lambda; the dialog then stays open until the driver's
        // time limit rejects it.
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), "start");
        edit->selectAll();
        // Sent as key presses, so the limit of 5 applies: the selected "start" is replaced and
        // "fgh" is refused.
        QTest::keyClicks(edit, "abcdefgh");
        QTest::mouseClick(button(d, QStringLiteral("Удалить")), Qt::LeftButton);
    });
    EXPECT_EQ(box.exec(), 1);
    EXPECT_EQ(box.inputText(), "abcde");
}

TEST(MessageBox, KeepsTheSizeItsTextAndButtonsNeed)
{
    // A message box has the dialog border: one size, with no edge to drag.
    for (const bool input : {false, true}) {
        MessageBox box(texts(), input ? std::optional<QString>(QStringLiteral("x")) : std::nullopt, 5);
        box.show();
        // Lets the pending show and layout events run before the sizes are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(box.minimumSize(), box.maximumSize()) << input;
        EXPECT_EQ(box.size(), box.sizeHint()) << input;
    }
}
