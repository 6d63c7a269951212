/*
 * Takes dialogs through their whole course: a description is parsed, ParamDialog builds widgets
 * from it and fills them from a data block, a ModalDriver plays the user while run() blocks, and
 * the test then reads the block's bytes. Values go back into the block only when the dialog closes
 * with code 1. The layout tests build a dialog without running it and inspect its widgets. Block
 * owns the bytes in all tests that run a dialog, and the DataBlock it hands out refers to them, so
 * it must outlive the dialog.
 */
#include "ModalDriver.h"

#include "platform/kivdialogs/DialogWidgets.h"
#include "platform/kivdialogs/ParamDialog.h"
#include "platform/text/Cp1251.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace kivdialogs;

namespace {

const char *const kNewForm =
    "{OKBUTTON(1,115,125,70,20,0,Ok) LABEL(10,10,0,0,0,Имя: ) EDIT(0,100,10,170,0,0,0)"
    "LABEL(10,30,0,0,0,Заголовок: ) EDIT(256,100,30,170,0,0,0)LABEL(10,50,0,0,0,Тип: )  "
    "COMBOBOX(512,100,50,170,0,0,0,HTML форма,Обычная форма) LABEL(10,75,0,0,0,Ширина: ) "
    "NUMBOX(516,100,75,70,0,0,0,100,640)LABEL(10,95,0,0,0,Высота: ) "
    "NUMBOX(520,100,95,70,0,0,0,30,480) CANCELBUTTON(2,195,125,70,20,0,Отмена) }";

// The new-form dialog's data block: texts at 0 and 256, ints at 512, 516 and 520.
struct Block
{
    std::vector<std::uint8_t> bytes;

    // A fill other than 0 makes bytes that were never written recognisable afterwards.
    explicit Block(std::size_t size, std::uint8_t fill = 0) : bytes(size, fill) {}
    void setText(std::size_t offset, const std::string &text)
    {
        // Copies the terminating 0 as well, so offset + length + 1 must stay within the bytes;
        // nothing here checks it.
        std::memcpy(bytes.data() + offset, text.c_str(), text.size() + 1);
    }
    void setInt(std::size_t offset, std::int32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }
    std::string text(std::size_t offset) const
    {
        // Reads up to the first 0, so there must be one at or after the offset.
        return std::string(reinterpret_cast<const char *>(bytes.data() + offset));
    }
    std::int32_t integer(std::size_t offset) const
    {
        std::int32_t v;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
    // The result points into the vector, which must not be resized while it is in use.
    DataBlock data() { return DataBlock(bytes.data(), std::int32_t(bytes.size())); }
};

Block newFormBlock()
{
    // The last integer is at 520 and takes 4 bytes, which makes 524. The fill stays visible behind
    // each text: "Form1" and its 0 take bytes 0 to 5, and byte 6 is still 0x5A.
    Block block(524, 0x5A);
    block.setText(0, "Form1");
    block.setText(256, cp1251::fromUtf8("Заголовок"));
    block.setInt(512, 1);
    block.setInt(516, 300);
    block.setInt(520, 200);
    return block;
}

// The widgets of type T in the order of their top edge in the dialog.
template<typename T>
std::vector<T *> byPosition(QDialog &dialog)
{
    std::vector<T *> widgets;
    // A spin box has a line edit of its own, which findChildren also returns. Without this check
    // the new-form dialog would show four edits in place of its two.
    for (T *w : dialog.findChildren<T *>())
        if (!w->parentWidget() || !qobject_cast<QSpinBox *>(w->parentWidget())) widgets.push_back(w);
    // Positions are mapped to the dialog because a widget in a group box has coordinates relative
    // to that box. Widgets at the same height keep the order in which they were found.
    std::stable_sort(widgets.begin(), widgets.end(), [&](T *a, T *b) {
        return a->mapTo(&dialog, QPoint()).y() < b->mapTo(&dialog, QPoint()).y();
    });
    return widgets;
}

QPushButton *buttonWithText(QDialog &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text) return b;
    return nullptr;
}

void typeInto(QLineEdit *edit, const QString &text)
{
    // The selection makes the insertion replace the old text instead of adding to it.
    edit->selectAll();
    edit->insert(text); // as typed: the edit's length limit applies
}

// Parses the description, runs the dialog and returns the code it closed with. The answer is
// called once, while run() is blocking, and has to close the dialog; otherwise the driver rejects
// it at its time limit and the test fails.
int runDialog(const char *description, DataBlock block, std::function<void(QDialog &)> answer,
              int width = 300, int height = 180)
{
    ParamDialog dialog(QStringLiteral("Новая форма"),
                       parseDialogDescription(cp1251::fromUtf8(description)), block, width,
                       height);
    // Starts polling before run(), as nothing after run() is reached until the dialog is closed.
    ModalDriver driver(std::move(answer));
    const int code = dialog.run();
    EXPECT_TRUE(driver.answered());
    return code;
}

} // namespace

TEST(ParamDialog, CloseByCodeOneWritesTheEnteredValues)
{
    Block block = newFormBlock();
    // A copy of the bytes, to tell fields that were left alone from fields written back with the
    // same value.
    const Block before = block;
    const int code = runDialog(kNewForm, block.data(), [](QDialog &d) {
        const auto edits = byPosition<QLineEdit>(d);
        ASSERT_EQ(edits.size(), 2u);
        EXPECT_EQ(edits[0]->text(), "Form1");
        EXPECT_EQ(edits[1]->text(), QStringLiteral("Заголовок"));
        typeInto(edits[0], QStringLiteral("Окно"));
        const auto combos = byPosition<QComboBox>(d);
        ASSERT_EQ(combos.size(), 1u);
        // The integer at 512 is the index of the selected item, counted from 0, so 1 is the second
        // item.
        EXPECT_EQ(combos[0]->currentIndex(), 1);
        combos[0]->setCurrentIndex(0);
        const auto spins = byPosition<QSpinBox>(d);
        ASSERT_EQ(spins.size(), 2u);
        EXPECT_EQ(spins[0]->value(), 300);
        EXPECT_EQ(spins[1]->value(), 200);
        spins[0]->setValue(640);
        QTest::mouseClick(buttonWithText(d, "Ok"), Qt::LeftButton);
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(block.text(0), cp1251::fromUtf8("Окно"));
    EXPECT_EQ(block.integer(512), 0);
    EXPECT_EQ(block.integer(516), 640);
    // Untouched fields keep the caller's bytes exactly, also past their terminating 0.
    EXPECT_TRUE(std::equal(before.bytes.begin() + 256, before.bytes.begin() + 512,
                           block.bytes.begin() + 256));
    EXPECT_EQ(block.integer(520), 200);
    // The new text and its 0 take bytes 0 to 4; the rest of the 256-byte field is not cleared.
    EXPECT_EQ(block.bytes[100], 0x5A);
}

TEST(ParamDialog, AnyOtherCloseLeavesTheBlockAlone)
{
    using Close = std::function<void(QDialog &)>;
    // The number is the expected result: the button's own code from the description, or 0 if the
    // dialog was closed without a button.
    const std::pair<int, Close> closes[] = {
        {2, [](QDialog &d) { QTest::mouseClick(buttonWithText(d, QStringLiteral("Отмена")), Qt::LeftButton); }},
        {0, [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {0, [](QDialog &d) { d.close(); }},
    };
    for (const auto &[expected, close] : closes) {
        Block block = newFormBlock();
        const Block before = block;
        const int code = runDialog(kNewForm, block.data(), [&](QDialog &d) {
            // Changes values first, since an untouched dialog would leave the block as it was even
            // if it did write. 31 is within the box's range of 30 to 480 and differs from the
            // stored 200.
            typeInto(byPosition<QLineEdit>(d)[0], "changed");
            byPosition<QSpinBox>(d)[1]->setValue(31);
            close(d);
        });
        EXPECT_EQ(code, expected);
        EXPECT_EQ(block.bytes, before.bytes);
    }
}

TEST(ParamDialog, ComboBoxWithTrailingCommaAndIndicesOutsideTheItems)
{
    const char *description =
        "{OKBUTTON(1,115,120,70,20,0,Ok) COMBOBOX(256,100,10,170,0,0,0,Main,Init,)}";
    // The trailing comma makes three items, so 3 is the first index past the end. The others are
    // just below the range, far above it and the lowest integer.
    for (std::int32_t initial : {-1, 3, 1000, INT32_MIN}) {
        Block block(260);
        block.setInt(256, initial);
        const int code = runDialog(description, block.data(), [](QDialog &d) {
            QComboBox *combo = byPosition<QComboBox>(d).at(0);
            EXPECT_EQ(combo->count(), 3);
            EXPECT_EQ(combo->itemText(2), "");
            EXPECT_EQ(combo->currentIndex(), -1) << "no selection";
            combo->setCurrentIndex(1);
            QTest::mouseClick(buttonWithText(d, "Ok"), Qt::LeftButton);
        });
        EXPECT_EQ(code, 1);
        // An invalid start value does not stop a later choice from being stored.
        EXPECT_EQ(block.integer(256), 1);
    }
}

TEST(ParamDialog, EditHoldsAtMost255Bytes)
{
    Block block(512, 'q');
    const int code = runDialog(
        "{OKBUTTON(1,1,1,10,10,0,Ok) EDIT(0,10,10,170,0,0,0)}", block.data(), [](QDialog &d) {
            QLineEdit *edit = byPosition<QLineEdit>(d).at(0);
            // The field had no terminating 0: it shows its first 255 bytes.
            EXPECT_EQ(edit->text(), QString(255, 'q'));
            // 300 characters are offered and 255 kept, which leaves room for the terminating 0 in
            // the 256-byte field.
            typeInto(edit, QString(300, QChar(u'ж')));
            EXPECT_EQ(edit->text().size(), 255);
            QTest::mouseClick(buttonWithText(d, "Ok"), Qt::LeftButton);
        });
    EXPECT_EQ(code, 1);
    // Each letter is the single byte 0xE6 in CP1251, so 255 letters fill bytes 0 to 254. The read
    // ends there because a 0 was written at 255; byte 256 belongs to the next field.
    EXPECT_EQ(block.text(0), std::string(255, char(0xE6)));
    EXPECT_EQ(block.bytes[256], 'q');
}

TEST(ParamDialog, CheckBoxAndNumberBox)
{
    Block block(8);
    block.setInt(0, 7);      // any non-zero value is checked
    block.setInt(4, 100000); // shown clamped to the maximum
    const int code = runDialog(
        "{OKBUTTON(1,1,1,10,10,0,Ok) CHECKBOX(0,10,10,0,0,255,Создать) "
        "NUMBOX(4,10,40,70,0,0,0,-5,640)}",
        block.data(), [](QDialog &d) {
            QCheckBox *check = byPosition<QCheckBox>(d).at(0);
            EXPECT_TRUE(check->isChecked());
            EXPECT_EQ(check->text(), QStringLiteral("Создать"));
            // The colour argument 255 has only its low byte set, which is red.
            EXPECT_EQ(check->palette().color(QPalette::WindowText), QColor(255, 0, 0));
            QSpinBox *spin = byPosition<QSpinBox>(d).at(0);
            EXPECT_EQ(spin->value(), 640);
            EXPECT_EQ(spin->minimum(), -5);
            check->setChecked(false);
            spin->setValue(-5);
            QTest::mouseClick(buttonWithText(d, "Ok"), Qt::LeftButton);
        });
    EXPECT_EQ(code, 1);
    // The 7 is replaced by 0, so clearing the box changes the stored number and not just the
    // display.
    EXPECT_EQ(block.integer(0), 0);
    EXPECT_EQ(block.integer(4), -5);
}

TEST(ParamDialog, LayoutFollowsTheDescription)
{
    // The about box: a picture in a group box, labels in a named font, the dialog's client size.
    std::vector<std::int32_t> words = {100, 200};
    // Two size words, then 100 * 200 pixels, all blue, as the blue part is the third byte of the
    // number.
    words.resize(2 + 100 * 200, 0x00FF0000);
    const char *description =
        "{CANCELBUTTON(1,200,180,70,25,0,Ok)GROUPBOX(7,60,106,211,0,0,) { IMAGE(0,10,15,100,200,0) "
        "}LABELEX(132,10,0,0,Arial Black,0,10,BOLD,KIV) LABEL(10,10,0,0,0,Имя: ) "
        "LABEL(10,30,0,0,0,Имя:) LABEL(130,120,0,0,16711680,blue) EDIT(0,0,0,0,0,0,0)}";
    ParamDialog dialog("About", parseDialogDescription(cp1251::fromUtf8(description)),
                       DataBlock(words.data(), std::int32_t(words.size() * 4)), 350, 250);
    EXPECT_EQ(dialog.size(), QSize(350, 250));
    EXPECT_EQ(dialog.windowTitle(), "About");

    const auto images = dialog.findChildren<ImageView *>();
    ASSERT_EQ(images.size(), 1);
    // The picture's position counts from its group box: 7 + 10 = 17 and 60 + 15 = 75.
    EXPECT_EQ(images[0]->mapTo(&dialog, QPoint()), QPoint(17, 75));
    EXPECT_EQ(images[0]->size(), QSize(100, 200));
    // The last pixel of the last row comes from the last word of the block.
    EXPECT_EQ(images[0]->image().pixel(99, 199), qRgb(0, 0, 255));
    EXPECT_TRUE(qobject_cast<QGroupBox *>(images[0]->parentWidget()));

    QLabel *spaced = nullptr, *tight = nullptr, *blue = nullptr, *logo = nullptr;
    // The labels are told apart by their text; two of them differ just in the trailing blank.
    for (QLabel *l : dialog.findChildren<QLabel *>()) {
        if (l->text() == QStringLiteral("Имя: ")) spaced = l;
        if (l->text() == QStringLiteral("Имя:")) tight = l;
        if (l->text() == "blue") blue = l;
        if (l->text() == "KIV") logo = l;
    }
    ASSERT_TRUE(spaced && tight && blue && logo);
    // Sized to the text, its trailing blank included.
    EXPECT_EQ(spaced->width(), spaced->fontMetrics().horizontalAdvance(QStringLiteral("Имя: ")));
    EXPECT_GT(spaced->width(), tight->width());
    EXPECT_EQ(spaced->height(), spaced->fontMetrics().height());
    EXPECT_EQ(blue->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(logo->font().bold());
    EXPECT_EQ(logo->font().pointSize(), 10);
    EXPECT_EQ(logo->textFormat(), Qt::PlainText);
    // The edit at offset 0 reads the picture's bytes as text: it is bounded all the same, and
    // has its standard height.
    QLineEdit *edit = dialog.findChild<QLineEdit *>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->height(), edit->sizeHint().height());
}

TEST(ParamDialog, DataElementsOutsideTheBlockAreLeftOut)
{
    std::vector<std::int32_t> words = {2, 2, 1, 2, 3}; // a picture of 2 x 2 needs 16 bytes more
    // The block has 20 bytes. The combo box at 17 would end at 21, the picture at 0 needs 8 + 16 =
    // 24, and the one at 16 has its second size word outside. The other offsets are negative or
    // far past the end.
    const char *description =
        "{OKBUTTON(1,1,1,10,10,0,Ok) EDIT(4000,0,0,0,0,0,0) EDIT(-1,0,0,0,0,0,0) "
        "COMBOBOX(17,0,0,0,0,0,0,a,b) CHECKBOX(2147483647,0,0,0,0,0,c) NUMBOX(-4,0,0,0,0,0,0,1,2) "
        "IMAGE(0,0,0,10,10,0) IMAGE(16,0,0,10,10,0) LABEL(0,0,0,0,0,still shown)}";
    ParamDialog dialog("x", parseDialogDescription(description),
                       DataBlock(words.data(), std::int32_t(words.size() * 4)), 100, 100);
    EXPECT_TRUE(dialog.findChildren<QLineEdit *>().empty());
    EXPECT_TRUE(dialog.findChildren<QComboBox *>().empty());
    EXPECT_TRUE(dialog.findChildren<QCheckBox *>().empty());
    EXPECT_TRUE(dialog.findChildren<QSpinBox *>().empty());
    EXPECT_TRUE(dialog.findChildren<ImageView *>().empty());
    // The label uses no data, so it is still made after all the elements that were left out.
    EXPECT_EQ(dialog.findChildren<QLabel *>().size(), 1);

    // Without a block no data element is shown, and nothing is written.
    ParamDialog noBlock("x", parseDialogDescription("{EDIT(0,0,0,0,0,0,0) NUMBOX(0,0,0,0,0,0,0,1,2)}"),
                        DataBlock(), 100, 100);
    EXPECT_TRUE(noBlock.findChildren<QLineEdit *>().empty());
    EXPECT_TRUE(noBlock.findChildren<QSpinBox *>().empty());
}

TEST(ParamDialog, AbsurdSizesArePinned)
{
    ParamDialog dialog("x",
                       parseDialogDescription("{LABEL(-2147483648,2147483647,2147483647,-7,0,x)}"),
                       DataBlock(), INT32_MAX, -3);
    // A width above 4096 is cut to 4096, and a negative height becomes 1.
    EXPECT_EQ(dialog.size(), QSize(4096, 1));
    QLabel *label = dialog.findChild<QLabel *>();
    ASSERT_TRUE(label);
    // Coordinates are held between -16384 and 16384, and sizes between 0 and 16384. The height of
    // -7 becomes 0 and does not count as a given 0, which would take the height of the text.
    EXPECT_EQ(label->geometry(), QRect(-16384, 16384, 16384, 0));
}
