/*
 * Drives the controls of a form designer through their text properties and checks the Qt widgets
 * behind them. The tests create controls on the fixture's form, write properties by name, and read
 * back the property, the widget state or the painted pixels; a write answers 0 when it is taken
 * and 1 when it is refused. The hosting tests register a control class before they set a GUID,
 * because setting it is what creates the hosted control. Ownership decides which names clash and
 * what is destroyed together.
 */
#include "FormsFixture.h"
#include "HostedTestControl.h"

#include "platform/registry/Registry.h"
#include "platform/vcl/VclComponent.h"
#include "scriptbase/TGridCells.h"
#include "scriptbase/TQFGrid.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage shot(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Both ends are included, as QRect::bottom() is top + height - 1: an area of 2 by 2 visits 4
// pixels. The area must lie inside the image.
int countBlack(const QImage &image, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == qRgb(0, 0, 0);
    return n;
}

} // namespace

TEST_F(FormsTest, ThePaletteCreatesEachClassWithItsTableAndDefaults)
{
    const std::vector<std::string> classes = ListLines(DesignClassNames);
    for (int i = 0; i < kDesignClassCount; ++i) {
        // The last two arguments are top and then left, so 30, 40 puts the widget at x 40, y 30.
        TQFControlBase *c = CreatePaletteControl(i, &form, true, 30, 40);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ClassName(), classes[size_t(i)]);
        EXPECT_EQ(c->Tag()->classIndex(), i);
        EXPECT_EQ(c->Tag()->control(), c);
        EXPECT_EQ(c->widget()->pos(), QPoint(40, 30));
        EXPECT_TRUE(c->designMode());
        EXPECT_EQ(vcl::Owner(c->widget()), &form);
        EXPECT_EQ(DesignControlOf(c->widget()), c);
    }
    EXPECT_EQ(OwnedDesignControls(&form).size(), 13u);
    EXPECT_EQ(CreatePaletteControl(13, &form, true, 0, 0), nullptr);
    EXPECT_EQ(CreatePaletteControl(-1, &form, true, 0, 0), nullptr);
    // The owned controls come in order of creation, so the position here equals the palette index.
    EXPECT_EQ(get(OwnedDesignControls(&form)[3], "Caption"), cp1251::fromUtf8("Панель групы"));
    EXPECT_EQ(get(OwnedDesignControls(&form)[0], "Caption"), cp1251::fromUtf8("Текст"));
    EXPECT_FALSE(make(DesignClass::Button)->designMode());
}

TEST_F(FormsTest, CommonPropertiesReachTheWidget)
{
    TQFControlBase *label = make(DesignClass::Label);
    QWidget *w = label->widget();
    EXPECT_EQ(set(label, "Left", "12"), 0);
    set(label, "Top", "7");
    set(label, "Width", "50");
    set(label, "Height", "-3");
    EXPECT_EQ(w->geometry(), QRect(12, 7, 50, 0));
    set(label, "Caption", cp1251::fromUtf8("Привет"));
    EXPECT_EQ(static_cast<QLabel *>(w)->text(), QString::fromUtf8("Привет"));
    set(label, "Caption", "&File && Edit&");
    // The label drops each single ampersand, also the one at the end, and shows a double one as
    // one; the property returns the text as it was written.
    EXPECT_EQ(static_cast<QLabel *>(w)->text(), "File & Edit");
    EXPECT_EQ(get(label, "Caption"), "&File && Edit&");
    set(label, "Enabled", "false");
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(get(label, "Enabled"), "false");
    set(label, "Visible", "false");
    EXPECT_TRUE(w->isHidden());
    set(label, "Visible", "False");
    // The value is matched with its case: "False" is not "false", so it counts as true and shows
    // the widget.
    EXPECT_FALSE(w->isHidden());

    set(label, "Align", "Client");
    EXPECT_EQ(w->geometry(), form.rect());
    EXPECT_EQ(get(label, "Align"), "[RECORD]");
    set(label, "Height", "30");  // an aligned control keeps its place
    EXPECT_EQ(w->geometry(), form.rect());
}

TEST_F(FormsTest, NamesAreCheckedAgainstTheOwnersOtherComponents)
{
    TQFControlBase *a = make(DesignClass::Button), *b = make(DesignClass::Edit);
    TQFControlBase *group = make(DesignClass::GroupBox);
    TQFControlBase *inner = make(DesignClass::Label, group->widget());
    EXPECT_EQ(set(a, "Name", "Button1"), 0);
    // Case does not make a name different, so "button1" clashes with "Button1"; "Edit 1" fails
    // because of the space. A refused name leaves the old one, here empty.
    EXPECT_EQ(set(b, "Name", "button1"), 1);
    EXPECT_EQ(set(b, "Name", "Edit 1"), 1);
    EXPECT_EQ(get(b, "Name"), "");
    EXPECT_EQ(set(inner, "Name", "Button1"), 0);  // owned by the group box
    EXPECT_EQ(get(a, "Name"), "Button1");
}

TEST_F(FormsTest, ClassPropertiesBehaveAsTheClassLibrarys)
{
    auto *combo = make(DesignClass::ComboBox);
    combo->designItems()->SetText("a\r\nb\r\n");
    EXPECT_EQ(static_cast<QComboBox *>(combo->widget())->count(), 2);
    EXPECT_EQ(set(combo, "ItemIndex", "1"), 0);
    EXPECT_EQ(get(combo, "ItemIndex"), "1");
    EXPECT_EQ(set(combo, "ItemIndex", "5"), 0);  // out of range: no selection, no error
    EXPECT_EQ(get(combo, "ItemIndex"), "-1");

    auto *r1 = make(DesignClass::RadioButton), *r2 = make(DesignClass::RadioButton);
    set(r1, "Checked", "true");
    set(r2, "Checked", "true");
    EXPECT_EQ(get(r1, "Checked"), "false");  // siblings exclude each other
    set(r2, "Checked", "false");
    // Unchecking the checked button is allowed and leaves the siblings with none checked.
    EXPECT_EQ(get(r2, "Checked"), "false");

    auto *edit = make(DesignClass::Edit);
    set(edit, "Text", "secret");
    set(edit, "PasswordChar", "*x");
    // Only the first character of the value counts. It also switches the editor to password mode,
    // and an empty value switches it back with the text intact.
    EXPECT_EQ(get(edit, "PasswordChar"), "*");
    EXPECT_EQ(static_cast<QLineEdit *>(edit->widget())->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->widget()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), int('*'));
    set(edit, "PasswordChar", "");
    EXPECT_EQ(get(edit, "PasswordChar"), "");
    EXPECT_EQ(static_cast<QLineEdit *>(edit->widget())->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(get(edit, "Text"), "secret");

    auto *memo = make(DesignClass::Memo);
    memo->designItems()->SetText("one\r\n\r\nthree\r\n");
    // A line break ends a line rather than starting another, so the last one adds nothing, while
    // the empty middle line is kept: 3 lines.
    EXPECT_EQ(static_cast<QPlainTextEdit *>(memo->widget())->toPlainText(), "one\n\nthree");
    EXPECT_EQ(memo->designItems()->Count(), 3);
    static_cast<QPlainTextEdit *>(memo->widget())->setPlainText("x\ny");
    EXPECT_EQ(memo->designItems()->Text(), "x\r\ny\r\n");
    static_cast<QPlainTextEdit *>(memo->widget())->setPlainText("x\n");
    EXPECT_EQ(memo->designItems()->Count(), 2);  // the empty line the user sees counts

    auto *list = make(DesignClass::ListBox);
    list->designItems()->SetText("a\r\nb\r\nc");
    set(list, "ItemIndex", "2");
    EXPECT_EQ(static_cast<QListWidget *>(list->widget())->currentRow(), 2);
    set(list, "ItemIndex", "-1");
    EXPECT_EQ(get(list, "ItemIndex"), "-1");
}

TEST_F(FormsTest, SpeedButtonsOfAGroupStayDownOneAtATime)
{
    auto *a = make(DesignClass::SpeedButton), *b = make(DesignClass::SpeedButton);
    auto *other = make(DesignClass::SpeedButton);
    set(a, "Down", "true");
    EXPECT_EQ(get(a, "Down"), "false");  // not in a group
    // Buttons with the same index exclude each other; the third gets another index, so it stays
    // down while a and b swap.
    for (auto *s : {a, b}) set(s, "GroupIndex", "1");
    set(other, "GroupIndex", "2");
    set(other, "Down", "true");
    set(a, "Down", "true");
    set(b, "Down", "true");
    EXPECT_EQ(get(a, "Down"), "false");
    EXPECT_EQ(get(b, "Down"), "true");
    EXPECT_EQ(get(other, "Down"), "true");
    set(b, "Down", "false");  // without AllowAllUp the group keeps one down
    EXPECT_EQ(get(b, "Down"), "true");
    QTest::mouseClick(b->widget(), Qt::LeftButton);
    EXPECT_EQ(get(b, "Down"), "true");
    set(a, "AllowAllUp", "true");
    EXPECT_EQ(get(b, "AllowAllUp"), "true");  // the group shares it
    // With AllowAllUp set through a, the same click on b now leaves the group with none down.
    QTest::mouseClick(b->widget(), Qt::LeftButton);
    EXPECT_EQ(get(b, "Down"), "false");
    QTest::mouseClick(a->widget(), Qt::LeftButton);
    EXPECT_EQ(get(a, "Down"), "true");
    set(a, "Hint", "Tip");
    EXPECT_EQ(a->widget()->toolTip(), "Tip");
}

TEST_F(FormsTest, ALabelShowsCornerMarksOnlyOnTheDesignerSurface)
{
    TQFControlBase *label = make(DesignClass::Label);
    label->widget()->setGeometry(0, 0, 20, 10);
    QImage run = shot(label->widget());
    EXPECT_EQ(countBlack(run, run.rect()), 0);
    label->setDesignMode(true);
    QImage design = shot(label->widget());
    // Each mark is 2 by 2 pixels; in a label of 20 by 10 the far ones start at x 18 and y 8. Four
    // marks of 4 pixels make the total of 16, so nothing else is black.
    EXPECT_EQ(countBlack(design, QRect(0, 0, 2, 2)), 4);
    EXPECT_EQ(countBlack(design, QRect(18, 8, 2, 2)), 4);
    EXPECT_EQ(countBlack(design, QRect(18, 0, 2, 2)), 4);
    EXPECT_EQ(countBlack(design, QRect(0, 8, 2, 2)), 4);
    EXPECT_EQ(countBlack(design, design.rect()), 16);
}

TEST_F(FormsTest, TheActiveXHostKeepsItsGuidAndPaintsItsPlaceholder)
{
    QTemporaryDir dir;
    // Points the registry at a file in the temporary directory; this has to happen before the
    // entries below are written.
    qputenv("KIVQUILLPAD_REGISTRY", (dir.path() + "/registry.ini").toUtf8());
    registry::Registry reg;
    const std::string guid = "{0D1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}";
    reg.writeValue(registry::Hive::ClassesRoot, "CLSID\\" + guid + "\\ProgID", "", "Kiv.Map.1");
    reg.createKey(registry::Hive::ClassesRoot, "CLSID\\{11111111-2222-3333-4444-555555555555}");
    reg.writeValue(registry::Hive::ClassesRoot, "CLSID\\{22222222-2222-3333-4444-555555555555}\\ProgID", "", "Kiv.None");
    // Only these two classes are registered here. The GUID that starts with 22222222 has a
    // registry entry but no class, which is the case that separates the two lookups.
    const TestControlClass map(guid.c_str()), noProgId("{11111111-2222-3333-4444-555555555555}");

    auto *host = static_cast<TQFActiveX *>(make(DesignClass::ActiveX));
    host->resize(185, 41);
    EXPECT_EQ(set(host, "GUID", "{0d1a2b3c-4d5e-6f70-8192-a3b4c5d6e7f8}"), 0);
    EXPECT_EQ(get(host, "GUID"), guid);
    EXPECT_EQ(host->ProgID(), "Kiv.Map.1");
    EXPECT_EQ(set(host, "GUID", "Kiv.Map.1"), 1);  // no GUID: nothing changes
    EXPECT_EQ(get(host, "GUID"), guid);
    EXPECT_NE(host->hosted(), nullptr);
    // A class the class table does not know: the ProgID stays, even with a registry entry.
    EXPECT_EQ(set(host, "GUID", "{22222222-2222-3333-4444-555555555555}"), 0);
    EXPECT_EQ(host->ProgID(), "Kiv.Map.1");
    EXPECT_EQ(host->hosted(), nullptr);
    set(host, "GUID", "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(host->ProgID(), "");  // started, and registered without a ProgID
    set(host, "GUID", "{99999999-2222-3333-4444-555555555555}");
    EXPECT_EQ(get(host, "Interface"), "[UNDEFINED]");
    qunsetenv("KIVQUILLPAD_REGISTRY");

    const QRgb placeholder = qRgb(0xFF, 0x7F, 0x7F);
    // The sample point lies away from the caption, so it shows the fill colour alone. Outside
    // design mode the placeholder is not painted.
    EXPECT_NE(shot(host).pixel(150, 35), placeholder);
    host->set_DesignMode(true);
    const QImage design = shot(host);
    EXPECT_EQ(design.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(design.pixel(184, 40), qRgb(0, 0, 0));
    EXPECT_EQ(design.pixel(150, 35), placeholder);
    EXPECT_GT(countBlack(design, QRect(5, 5, 60, 12)), 0);  // "ActiveX компонент"
}

TEST_F(FormsTest, TheActiveXHostHoldsTheControlOfItsClassOutsideDesignMode)
{
    const TestControlClass label("{0D1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}");
    form.show();
    auto *host = static_cast<TQFActiveX *>(make(DesignClass::ActiveX));
    host->setGeometry(10, 10, 120, 50);
    // The counter is static and other tests may have raised it, so only the difference counts.
    const int made = HostedLabel::made;
    EXPECT_EQ(set(host, "GUID", "{0D1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}"), 0);
    ASSERT_EQ(HostedLabel::made, made + 1);
    // A QPointer turns null when its widget is deleted, which is how the replacement is noticed
    // further down.
    QPointer<TQFAX> first = host->hosted();
    ASSERT_TRUE(first);
    HostedLabel *object = nullptr;
    {
        VARIANT v;
        host->get_Interface(&v);
        ASSERT_EQ(v.vt, VT_DISPATCH);
        object = static_cast<HostedLabel *>(v.pdispVal);  // our own class: the object itself
        // The VARIANT's reference is given back, so object is only borrowed: it stays valid as
        // long as the host keeps this control.
        VariantRelease(&v);
    }
    QLabel *window = object->control();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->parentWidget(), first.data());
    // The hosted control fills the host, and follows it.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(first->geometry(), host->rect());
    EXPECT_EQ(window->geometry(), first->rect());
    host->resize(150, 60);
    EXPECT_EQ(window->geometry(), QRect(0, 0, 150, 60));

    // In design mode it stays hidden behind the placeholder, whatever GUID is set.
    host->set_DesignMode(true);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(object->designMode());
    EXPECT_EQ(set(host, "GUID", "{0D1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}"), 0);
    EXPECT_FALSE(first) << "the same GUID again makes a new control";
    // From here on object and window point at the destroyed control and must not be used.
    ASSERT_TRUE(host->hosted());
    EXPECT_FALSE(host->hosted()->isVisible());
    host->set_DesignMode(false);
    EXPECT_TRUE(host->hosted()->isVisible());
    EXPECT_EQ(HostedLabel::made, made + 2);
    EXPECT_EQ(HostedLabel::alive, 1) << "the replaced control is gone";

    // An unknown class leaves the host empty, keeping its GUID.
    EXPECT_EQ(set(host, "GUID", "{99999999-2222-3333-4444-555555555555}"), 0);
    EXPECT_EQ(host->hosted(), nullptr);
    EXPECT_EQ(get(host, "GUID"), "{99999999-2222-3333-4444-555555555555}");
    EXPECT_EQ(HostedLabel::alive, 0);
}

TEST_F(FormsTest, ScriptsReachTheHostedControlThroughInterfaceAsLongAsItLives)
{
    const TestControlClass label("{0D1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}");
    auto *host = static_cast<TQFActiveX *>(make(DesignClass::ActiveX));
    set(host, "Name", "Box");
    set(host, "GUID", "{0D1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}");
    IDispatch *formObject = NewFormObjectByName(&form, "Box");
    ASSERT_NE(formObject, nullptr);
    ScriptCall read(formObject, "Interface", kGet, {});
    ASSERT_EQ(read.result.vt, VT_DISPATCH);
    // Borrowed from read, whose result holds the reference that keeps the object alive after its
    // window is gone.
    IDispatch *control = read.result.pdispVal;
    EXPECT_EQ(PutValue(control, "Caption", Text("map")), S_OK);
    EXPECT_EQ(ScriptCall(control, "Caption", kGet, {}).text(), "map");
    EXPECT_EQ(static_cast<HostedLabel *>(control)->control()->text(), "map");

    // The script keeps the object; the form's window goes with its controls.
    delete host->widget();
    EXPECT_EQ(HostedLabel::alive, 1);
    // Without its window the object still answers: a read gives an empty value, and a write still
    // reports success.
    EXPECT_EQ(ScriptCall(control, "Caption", kGet, {}).result.vt, VT_EMPTY);
    EXPECT_EQ(PutValue(control, "Caption", Text("x")), S_OK);
    formObject->Release();
}

TEST_F(FormsTest, AGridPaintsItsCellsFromTheStore)
{
    auto *grid = static_cast<TQFGrid *>(make(DesignClass::Grid));
    TGridCells *cells = grid->designCells();
    ASSERT_EQ(cells->RecordCount(), 25);
    // CellRect and Cell take the column first, then the row.
    const QRect fixed = grid->CellRect(0, 0), cell = grid->CellRect(2, 1);
    QImage image = shot(grid);
    EXPECT_EQ(image.pixel(fixed.center()), qRgb(255, 255, 255));  // over the fixed grey
    EXPECT_EQ(image.pixel(cell.center()), qRgb(255, 255, 255));

    GRIDCELLINFO *record = cells->Cell(2, 1);
    // The low byte is red, unlike in qRgb: 0x0000FF paints as qRgb(255, 0, 0).
    record->BackColor = 0x0000FF;
    record->FontColor = 0x00FF00;
    record->FontSize = 12;
    record->Text = "WWWW";
    image = shot(grid);
    EXPECT_EQ(image.pixel(cell.right() - 1, cell.bottom() - 1), qRgb(255, 0, 0));
    for (int y = cell.top(); y < cell.top() + 5; ++y)  // the text starts 5 pixels down
        EXPECT_EQ(image.pixel(cell.left() + 10, y), qRgb(255, 0, 0));
    bool green = false;
    for (int y = cell.top() + 5; y <= cell.bottom(); ++y)
        for (int x = cell.left() + 5; x <= cell.right(); ++x) green |= image.pixel(x, y) == qRgb(0, 255, 0);
    EXPECT_TRUE(green);
    EXPECT_NE(image.pixel(cell.right() + 1, cell.center().y()), qRgb(0, 255, 0));  // clipped

    // With 5 columns at least one must stay unfixed, and the current cell cannot sit in a fixed
    // column, so 0 is refused and 4 is the last valid one.
    EXPECT_EQ(set(grid, "FixedCols", "5"), 1);
    EXPECT_EQ(set(grid, "Col", "0"), 1);
    EXPECT_EQ(set(grid, "Col", "4"), 0);
    EXPECT_EQ(set(grid, "ColCount", "3"), 0);
    // Losing columns 3 and 4 pulls the current column from 4 to 2, and the store shrinks to 3 by 5
    // = 15 records.
    EXPECT_EQ(get(grid, "Col"), "2");
    EXPECT_EQ(cells->RecordCount(), 15);
    EXPECT_EQ(set(grid, "RowCount", "100000"), 1);
    EXPECT_EQ(cells->RecordCount(), 15);

    // The current cell scrolls into view under the fixed row.
    set(grid, "RowCount", "50");
    set(grid, "Row", "40");
    // Row 2 has scrolled out above, and a cell out of view has an empty rectangle.
    EXPECT_TRUE(grid->CellRect(1, 2).isEmpty());
    const QRect current = grid->CellRect(1, 40);
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(grid->CellRect(1, 0).top(), 0);
    cells->Cell(1, 40)->BackColor = 0x00FF00;
    EXPECT_EQ(shot(grid).pixel(current.center()), qRgb(0, 255, 0));
    // A scroll area gets its mouse events on the viewport, and CellRect uses the viewport's
    // coordinates.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 40).center());
    EXPECT_EQ(get(grid, "Col"), "2");
}

TEST_F(FormsTest, ClicksRunTheHandlerWithTheSender)
{
    std::vector<TDesignControl *> clicked;
    // Keeps the sender's address, so the final comparison checks which controls were clicked, in
    // what order and how often.
    auto hook = [&](TDesignControl &sender) { clicked.push_back(&sender); };
    auto *button = make(DesignClass::Button), *check = make(DesignClass::CheckBox);
    auto *label = make(DesignClass::Label);
    for (auto *c : {button, check, label}) c->setClickHandler(hook);
    set(check, "Caption", "Check");
    form.show();
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    QTest::mouseClick(check->widget(), Qt::LeftButton);
    QTest::mouseClick(label->widget(), Qt::LeftButton);
    set(check, "Checked", "false");  // a change from a script or the parser is no click
    EXPECT_EQ(clicked, (std::vector<TDesignControl *>{button, check, label}));
}

TEST_F(FormsTest, AHandlerMayDestroyTheControlItRunsFor)
{
    auto *button = make(DesignClass::Button);
    bool ran = false;
    // The handler may be destroyed together with its control, so it touches its captures before
    // the delete and nothing after it.
    button->setClickHandler([&](TDesignControl &sender) {
        ran = true;
        delete static_cast<TQFControlBase &>(sender).widget();
    });
    QPointer<QWidget> watch = button->widget();
    form.show();
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(FormsTest, AnImagePlacesItsPictureByStretchProportionalAndCenter)
{
    auto *image = static_cast<TQFImage *>(make(DesignClass::Image));
    image->resize(100, 50);
    image->designBitmap()->SetSize(20, 10);
    struct Case {
        const char *stretch, *proportional, *center;
        QRect rect;
    };
    // Centring halves the space left: (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20. The picture has
    // the same 2:1 shape as the control, so keeping the proportions still fills it when stretched.
    const Case cases[] = {
        {"false", "false", "false", {0, 0, 20, 10}}, {"false", "false", "true", {40, 20, 20, 10}},
        {"true", "false", "false", {0, 0, 100, 50}}, {"true", "true", "true", {0, 0, 100, 50}},
    };
    for (const Case &c : cases) {
        set(image, "Stretch", c.stretch);
        set(image, "Proportional", c.proportional);
        set(image, "Center", c.center);
        EXPECT_EQ(image->destRect(), c.rect) << c.stretch << c.proportional << c.center;
    }
    image->designBitmap()->SetSize(300, 100);  // too large: proportional shrinks it
    set(image, "Stretch", "false");
    // Proportional and Center are still true from the last case. The scale is the smaller of 100 /
    // 300 and 50 / 100, which gives 100 by 33, and the offset is (50 - 33) / 2 = 8, rounded down.
    EXPECT_EQ(image->destRect(), QRect(0, 0, 100, 33).translated(0, 8));
    set(image, "AutoSize", "true");
    // AutoSize works the other way round: the control takes the size of the picture.
    EXPECT_EQ(image->size(), QSize(300, 100));
}
