#include "FormsFixture.h"

#include "platform/gdi/Bmp.h"
#include "platform/vcl/VclComponent.h"
#include "scriptbase/FormHex.h"
#include "scriptbase/FormProperties.h"
#include "scriptbase/FormText.h"
#include "scriptbase/TGridCells.h"

#include <limits>

using namespace formtext;

namespace {

std::string u(const char *utf8) { return cp1251::fromUtf8(utf8); }

class FormTextTest : public FormsTest {
protected:
    std::string read(const std::string &text, bool design = false)
    {
        return ReadFormText(&form, text, design, [this](TDesignControl &c) { clicks.push_back(&c); });
    }
    std::vector<TQFControlBase *> controls() { return OwnedDesignControls(&form); }
    std::vector<TDesignControl *> clicks;
};

} // namespace

TEST(FormHex, DumpsReadInPairsWithAnyDigitCase)
{
    EXPECT_EQ(HexToStream("41a2F"), std::string("\x41\xA2", 2));  // the odd digit is lost
    EXPECT_EQ(HexToStream("zz41"), std::string("\x00\x41", 2));   // other characters count 0
    EXPECT_EQ(StreamToHex(std::string("\x00\xAB\x7F", 3)), "00AB7F");
    EXPECT_EQ(HexToInt("7fFFffFF"), 2147483647);
    EXPECT_EQ(HexToInt("1F"), 31);
}

TEST(FormHex, FontRecordsRoundTripAndShortRecordsChangeNothing)
{
    TFont font;
    font.SetName(u("Таймс"));
    font.SetColor(clWindowText);
    font.SetSize(14);
    font.SetStyle(fsBold | fsStrikeOut);
    const std::string hex = FontToHex(font);
    EXPECT_EQ(hex.substr(0, 8), "05000000");
    EXPECT_EQ(hex.substr(18), "080000800E00000009000000");
    TFont copy;
    EXPECT_TRUE(FontFromHex(copy, hex));
    EXPECT_EQ(copy.Name(), font.Name());
    EXPECT_EQ(copy.Color(), clWindowText);
    EXPECT_EQ(copy.Size(), 14);
    EXPECT_EQ(copy.Style(), fsBold | fsStrikeOut);

    for (const char *bad : {"", "050000", "FFFFFFFF41", "05000000414243444500000000"}) {
        TFont untouched;
        EXPECT_FALSE(FontFromHex(untouched, bad)) << bad;
        EXPECT_EQ(untouched.Name(), "MS Sans Serif");
    }
    TFont styled;
    FontFromHex(styled, "00000000" "00000000" "08000000" "F3000000");  // unknown style bits dropped
    EXPECT_EQ(styled.Style(), fsStrikeOut | fsUnderline);
}

TEST_F(FormTextTest, ErrorTextsAreTheLanguagesOwn)
{
    struct Case {
        std::string text, error;
    };
    const Case cases[] = {
        {"form{}", u("Ошибка: Не найдено ключевое слово FORM")},
        {"FORM{ TQFLABEL", u("Ошибка: Неправильный формат описания кампонента: TQFLABEL ... ")},
        {"FORM{ " + std::string(40, 'x'), u("Ошибка: Неправильный формат описания кампонента: ") + std::string(32, 'x') + " ... "},
        {"FORM{ TQFBOGUS (", u("Ошибка: Неизвестное ключевое слово TQFBOGUS")},
        {"FORM{ tqflabel(", u("Ошибка: Неизвестное ключевое слово tqflabel")},
        {"FORM{ TQFLABEL( Caption )", u("Ошибка: Некорректное описание параметров: Caption ) ...")},
        {"FORM{ TQFLABEL( Caption = x\" )", u("Ошибка: Некорректное описание параметров: x\" ) ...")},
        {"FORM{ TQFLABEL( Caption=\"abc", u("Ошибка: Некорректное описание параметров: abc ...")},
        {"FORM{ TQFLABEL( Caption=\"abc\" ", u("Ошибка: Неожиданное окончание описания формы.")},
        {"FORM{ TQFLABEL( Caption=\"abc\" )", u("Ошибка: Неожиданное окончание описания формы.")},
    };
    for (const Case &c : cases) EXPECT_EQ(read(c.text), c.error) << c.text;
}

TEST_F(FormTextTest, FormsWithoutComponents)
{
    EXPECT_EQ(read(" \r\n\tFORM no brace"), "");
    EXPECT_EQ(read("FORM()\r\n{\r\n}"), "");
    EXPECT_EQ(read("FORM"), "");
    EXPECT_TRUE(controls().empty());
}

TEST_F(FormTextTest, NestedGroupsRoundTripThroughTheWriter)
{
    TQFControlBase *outer = make(DesignClass::GroupBox);
    set(outer, "Name", "GroupBox1");
    TQFControlBase *inner = make(DesignClass::GroupBox, outer->widget());
    set(inner, "Name", "GroupBox2");
    TQFControlBase *label = make(DesignClass::Label, inner->widget());
    set(label, "Name", "Label1");
    set(label, "Caption", u("Метка"));
    TQFControlBase *button = make(DesignClass::Button);
    set(button, "Name", "Button1");
    set(button, "onClick", "Button1Click");
    const std::string text = WriteFormText(&form);
    EXPECT_TRUE(text.starts_with("FORM()\r\n{\r\nTQFGROUPBOX(Align=\"None\" Enabled=\"true\" "));
    EXPECT_NE(text.find(")\r\n}\r\n}\r\nTQFBUTTON("), std::string::npos);
    EXPECT_NE(text.find("onClick=\"Button1Click\" )\r\n\r\n}"), std::string::npos);

    QWidget copy;
    EXPECT_EQ(ReadFormText(&copy, text, false, nullptr), "");
    const auto top = OwnedDesignControls(&copy);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(get(top[1], "Name"), "Button1");
    EXPECT_EQ(get(top[1], "onClick"), "Button1Click");
    const auto kids = OwnedDesignControls(top[0]->widget());
    ASSERT_EQ(kids.size(), 1u);
    const auto grandKids = OwnedDesignControls(kids[0]->widget());
    ASSERT_EQ(grandKids.size(), 1u);
    EXPECT_EQ(get(grandKids[0], "Caption"), u("Метка"));
    EXPECT_EQ(grandKids[0]->widget()->parentWidget(), kids[0]->widget());
    EXPECT_EQ(WriteFormText(&copy), text);
}

TEST_F(FormTextTest, EveryKindOfValueRoundTrips)
{
    TQFControlBase *memo = make(DesignClass::Memo);
    memo->designItems()->SetText(u("первая\r\n\r\nтретья\r\n"));
    memo->designFont()->SetStyle(fsItalic);
    memo->designFont()->SetColor(0x0000FF);
    TQFControlBase *image = make(DesignClass::Image);
    QImage pixels(2, 2, QImage::Format_RGB32);
    pixels.fill(qRgb(10, 20, 30));
    pixels.setPixel(1, 0, qRgb(200, 0, 0));
    ASSERT_TRUE(image->designBitmap()->LoadFromStream(gdi::WriteBmp(pixels)));
    set(image, "Stretch", "true");
    TQFControlBase *edit = make(DesignClass::Edit);
    set(edit, "Align", "Bottom");
    set(edit, "PasswordChar", "#");
    const std::string text = WriteFormText(&form);

    QWidget copy;
    copy.resize(form.size());
    ASSERT_EQ(ReadFormText(&copy, text, false, nullptr), "");
    const auto c = OwnedDesignControls(&copy);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0]->designItems()->Text(), memo->designItems()->Text());
    EXPECT_EQ(c[0]->designFont()->Style(), fsItalic);
    EXPECT_EQ(c[0]->designFont()->Color(), 0x0000FF);
    EXPECT_EQ(c[1]->designBitmap()->image().pixel(1, 0), qRgb(200, 0, 0));
    EXPECT_EQ(get(c[1], "Stretch"), "true");
    EXPECT_EQ(c[2]->numberValue(DesignProp::Align), 2);
    EXPECT_EQ(get(c[2], "PasswordChar"), "#");
    EXPECT_EQ(WriteFormText(&copy), text);
}

TEST_F(FormTextTest, CellsAndInterfaceAreNeverWritten)
{
    make(DesignClass::Grid);
    make(DesignClass::ActiveX);
    const std::string text = WriteFormText(&form);
    EXPECT_EQ(text.find("Cells="), std::string::npos);
    EXPECT_EQ(text.find("Interface="), std::string::npos);
    EXPECT_NE(text.find("FixedRows=\"1\"  Col=\"1\""), std::string::npos);
    EXPECT_NE(text.find("}\"  onClick=\"\""), std::string::npos);
}

TEST_F(FormTextTest, AnActiveXHostOfAnUnknownClassKeepsItsClassIdAndSavesBackUnchanged)
{
    const std::string text =
        "FORM()\r\n{\r\n"
        "TQFACTIVEX(Align=\"None\" Enabled=\"true\" Height=\"60\" Left=\"8\" Name=\"Chart\" Top=\"12\" "
        "Visible=\"true\" Width=\"200\" GUID=\"{8856F961-340A-11D0-A96B-00C04FD705A2}\"  onClick=\"Chart_Click\" )\r\n"
        "\r\n}";
    for (bool design : {true, false}) {
        for (TQFControlBase *c : controls()) delete c->widget();
        ASSERT_EQ(read(text, design), "");
        ASSERT_EQ(controls().size(), 1u);
        auto *host = static_cast<TQFActiveX *>(controls()[0]);
        EXPECT_EQ(host->hosted(), nullptr);
        EXPECT_EQ(host->designMode(), design);
        EXPECT_EQ(WriteFormText(&form), text);
    }
}

TEST_F(FormTextTest, ACopyWithoutItsClosingBraceBuildsTheComponentThenFails)
{
    TQFControlBase *button = make(DesignClass::Button);
    set(button, "Name", "Button1");
    set(button, "Caption", "OK");
    const std::string copyText = WriteComponent(*button, true);
    EXPECT_EQ(copyText.find("Name="), std::string::npos);

    QWidget target;
    std::string_view rest = copyText;
    EXPECT_EQ(ParseComponents(&target, rest, true, nullptr), u("Ошибка: Неожиданное окончание описания формы."));
    const auto pasted = OwnedDesignControls(&target);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(get(pasted[0], "Caption"), "OK");
    EXPECT_EQ(get(pasted[0], "Name"), "");
    EXPECT_TRUE(pasted[0]->designMode());
}

TEST_F(FormTextTest, NamesIgnoreCaseAndUnknownOnesAreSkipped)
{
    EXPECT_EQ(read("FORM{TQFLABEL(caption=\"Hi\" Bogus=\"x\" checked=\"true\" WORDWRAP=\"true\")}"), "");
    ASSERT_EQ(controls().size(), 1u);
    EXPECT_EQ(get(controls()[0], "Caption"), "Hi");
    EXPECT_EQ(get(controls()[0], "WordWrap"), "true");
}

TEST_F(FormTextTest, AQuoteEndsAValueAndIsLeftOutWhenWriting)
{
    // The rest reads as a pair named `Hi" " onClick`, which the button lacks.
    EXPECT_EQ(read("FORM{TQFBUTTON(Caption=\"say \"Hi\" \" onClick=\"Go\")}"), "");
    ASSERT_EQ(controls().size(), 1u);
    EXPECT_EQ(get(controls()[0], "Caption"), "say ");

    set(controls()[0], "Caption", "a\"b");
    set(controls()[0], "onClick", "F\" onClick=\"Evil");
    const std::string text = WriteFormText(&form);
    EXPECT_NE(text.find("Caption=\"ab\""), std::string::npos);
    QWidget copy;
    ASSERT_EQ(ReadFormText(&copy, text, false, nullptr), "");
    EXPECT_EQ(get(OwnedDesignControls(&copy)[0], "onClick"), "F onClick=Evil");
}

TEST_F(FormTextTest, ParsedControlsRunTheHookAndTakeTheDesignFlag)
{
    ASSERT_EQ(read("FORM{TQFBUTTON(Name=\"B\" onClick=\"Go\") TQFLABEL()}", true), "");
    ASSERT_EQ(controls().size(), 2u);
    EXPECT_TRUE(controls()[0]->designMode());
    controls()[0]->runClick();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], controls()[0]);
}

TEST_F(FormTextTest, TextAfterTheClosingBraceIsAFurtherList)
{
    EXPECT_EQ(read("FORM{TQFLABEL()} TQFBUTTON() } TQFEDIT("), u("Ошибка: Неожиданное окончание описания формы."));
    EXPECT_EQ(controls().size(), 3u);
}

TEST_F(FormTextTest, ALabelKeepsItsOwnFontInsideABoldGroup)
{
    ASSERT_EQ(read("FORM{TQFGROUPBOX(){TQFLABEL(Font=\"" + FontToHex(TFont()) + "\")}}"), "");
    TQFControlBase *group = controls()[0];
    group->designFont()->SetStyle(fsBold);
    TQFControlBase *label = OwnedDesignControls(group->widget())[0];
    EXPECT_TRUE(group->widget()->font().bold());
    EXPECT_EQ(label->designFont()->Style(), 0);
    EXPECT_FALSE(label->widget()->font().bold());
}

// A form text cannot ask for more than a screen shows: sizes, positions, font sizes and grid
// stores are kept within their bounds.
TEST_F(FormTextTest, HugeSizesFontsAndGridsAreBounded)
{
    TFont huge;
    huge.SetSize(2000000000);
    ASSERT_EQ(read("FORM{TQFBUTTON(Left=\"-2000000000\" Top=\"2000000000\" Width=\"2000000000\" Height=\"99999\" "
                   "Font=\"" + FontToHex(huge) + "\") TQFGRID(ColCount=\"2048\" RowCount=\"2048\")}"),
              "");
    ASSERT_EQ(controls().size(), 2u);
    const QWidget *button = controls()[0]->widget();
    EXPECT_EQ(button->geometry(), QRect(-kMaxControlPosition, kMaxControlPosition, kMaxControlExtent, kMaxControlExtent));
    EXPECT_EQ(button->font().pixelSize(), 1000);
    TGridCells *cells = controls()[1]->designCells();
    ASSERT_NE(cells, nullptr);
    EXPECT_LE(std::int64_t(cells->RecordCount()), TGridCells::kMaxCells);
    EXPECT_EQ(ControlFontPixels(-11), 11);
    EXPECT_EQ(ControlFontPixels(0), 1);
    EXPECT_EQ(ControlFontPixels(std::numeric_limits<int>::min()), 1000);
}

TEST_F(FormTextTest, DamagedDumpsAndDeepNestingEndSafely)
{
    EXPECT_EQ(read("FORM{TQFIMAGE(Bitmap=\"424D00FF\") TQFMEMO(Font=\"FFFF\" Items=\"00414243\")}"), "");
    ASSERT_EQ(controls().size(), 2u);
    EXPECT_TRUE(controls()[0]->designBitmap()->isEmpty());
    EXPECT_EQ(controls()[1]->designItems()->Count(), 0);  // a NUL ends the list's text

    std::string deep = "FORM{";
    for (int i = 0; i < 10000; ++i) deep += "TQFGROUPBOX(){";
    EXPECT_EQ(read(deep).substr(0, 20), u("Ошибка: Неправильный формат описания кампонента: ").substr(0, 20));
}

TEST_F(FormTextTest, CutOrDamagedTextsParseOrFailWithTheirMessage)
{
    TQFControlBase *group = make(DesignClass::GroupBox);
    make(DesignClass::Label, group->widget());
    make(DesignClass::Memo)->designItems()->SetText("a\r\nb\r\n");
    QImage pixels(2, 2, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    make(DesignClass::SpeedButton)->designBitmap()->LoadFromStream(gdi::WriteBmp(pixels));
    make(DesignClass::Grid);
    make(DesignClass::ActiveX);
    const std::string text = WriteFormText(&form);
    const std::string messages[] = {
        FormKeywordError(), ComponentFormatError(""), UnknownKeywordError(""), ParameterError(""),
        UnexpectedEndError(),
    };
    auto isMessage = [&](const std::string &error) {
        if (error.empty()) return true;
        for (const std::string &m : messages)
            if (error.compare(0, 20, m, 0, 20) == 0) return true;
        return false;
    };
    for (size_t n = 0; n <= text.size(); n += 5) {
        QWidget target;
        EXPECT_TRUE(isMessage(ReadFormText(&target, text.substr(0, n), false, nullptr))) << n;
    }
    const char damage[] = {'"', '{', '}', '(', ')', '=', '\0'};
    for (size_t at = 7; at < text.size(); at += 41)
        for (char c : damage) {
            std::string damaged = text;
            damaged[at] = c;
            QWidget target;
            EXPECT_TRUE(isMessage(ReadFormText(&target, damaged, true, nullptr))) << at << c;
        }
}
