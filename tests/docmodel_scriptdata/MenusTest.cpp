// Script menus: the item trees and their moves, the name rules, glyphs, the chunks, and the
// script members (without host targets, as in this program).
#include "ScriptCall.h"
#include "ScriptDataSupport.h"

#include "docmodel/DocMessages.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapScriptData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ---- Trees and names -----------------------------------------------------------------------

TEST(ScriptMenus, NewObjects)
{
    Owned<TMapMenus> menus(new TMapMenus);
    EXPECT_EQ(menus->Add(), 0);
    TMapMenu *menu = menus->get_Menu(0);
    EXPECT_EQ(menu->get_Name(), "New menu");
    EXPECT_EQ(menu->get_Count(), 0);
    EXPECT_EQ(menu->Add("Open"), 0);
    const TMapMenuItem *item = menu->get_Items(0);
    EXPECT_EQ(item->Caption, "Open");
    EXPECT_EQ(item->Name, "");
    EXPECT_EQ(item->Function, "");
    EXPECT_EQ(item->ShortCut, "");
    EXPECT_EQ(item->reserved, 0);
    EXPECT_EQ(item->get_Glyph(), nullptr);
    EXPECT_EQ(item->refCount(), 1);
    EXPECT_EQ(menus->get_Menu(1), nullptr);
}

TEST(ScriptMenus, ExtractAndInsertMoveAnItem)
{
    Owned<TMapMenu> menu(new TMapMenu);
    menu->Add("a");
    menu->Add("b");
    TMapMenuItem *a = menu->get_Items(0);
    a->Add("a1");
    TMapMenuItem *b = menu->get_Items(1);

    // Moved as the objects window does it: Extract, Insert, Release.
    ASSERT_EQ(menu->Extract(a), a);
    EXPECT_EQ(menu->get_Count(), 1);
    EXPECT_EQ(a->refCount(), 1); // the list's reference, now the caller's
    EXPECT_TRUE(b->Insert(0, a));
    a->Release();
    EXPECT_EQ(b->get_Items(0), a);
    EXPECT_EQ(a->refCount(), 1);

    EXPECT_EQ(menu->Extract(a), nullptr); // not a direct item
    EXPECT_EQ(b->IndexOf(a), 0);
    EXPECT_EQ(b->IndexOf(b), -1);
    EXPECT_FALSE(b->Insert(2, a));
    EXPECT_FALSE(b->Insert(-1, a));
    EXPECT_EQ(a->refCount(), 1);

    // An item never goes below itself.
    EXPECT_FALSE(a->Insert(0, a));
    EXPECT_FALSE(a->get_Items(0)->Insert(0, b));
    EXPECT_FALSE(a->Insert(0, b));
    EXPECT_EQ(b->refCount(), 1);
}

TEST(ScriptMenus, NameRules)
{
    Owned<TMapMenus> menus(new TMapMenus);
    menus->Add();
    menus->Add();
    TMapMenu *file = menus->get_Menu(0);
    file->set_Name("File");
    file->Add("Open");
    TMapMenuItem *open = file->get_Items(0);
    open->Name = "Open";
    open->Add("Recent");
    open->get_Items(0)->Name = "Recent";

    EXPECT_TRUE(open->IsNameUnused("Open")); // its own name is not looked at
    EXPECT_FALSE(open->IsNameUnused("Recent"));
    EXPECT_FALSE(file->IsValidItemName("Recent")); // at any depth
    EXPECT_FALSE(file->IndexOfName("Recent") >= 0); // direct items only
    EXPECT_EQ(file->IndexOfName("Open"), 0);

    struct Case {
        const char *name;
        bool menuName, itemName;
    };
    const Case cases[] = {
        {"File", false, false},  {"New menu", false, false}, {"Open", true, false}, {"Recent", true, false},
        {"Save", true, true},    {"", false, false},         {"a-b", false, false}, {"_1", true, true},
        {"9lives", true, true},  {"\xD4\xE0\xE9\xEB", false, false}, // "Файл"
    };
    for (const Case &c : cases) {
        EXPECT_EQ(menus->IsValidMenuName(c.name), c.menuName) << c.name;
        EXPECT_EQ(menus->IsValidItemName(c.name), c.itemName) << c.name;
    }
}

// ---- Glyphs --------------------------------------------------------------------------------

QString bmpFile(const QTemporaryDir &dir, const char *name, int width, int height)
{
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    bitmap.SetPixel(0, 1, 0x123456);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(bitmap.SaveToFile(path));
    return path;
}

TEST(ScriptMenus, LoadGlyph)
{
    QTemporaryDir dir;
    const QString good = bmpFile(dir, "good.bmp", 16, 16);
    const QString wide = bmpFile(dir, "wide.bmp", 17, 16);
    const QString text = dir.filePath("text.bmp");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();

    Owned<TMapMenuItem> item(new TMapMenuItem("x"));
    item->LoadGlyph(good);
    ASSERT_NE(item->get_Glyph(), nullptr);
    EXPECT_EQ(item->get_Glyph()->Pixel(0, 1), 0x123456u);
    for (const QString &bad : {wide, text, dir.filePath("missing.bmp"), QString()}) {
        item->LoadGlyph(good);
        item->LoadGlyph(bad);
        EXPECT_EQ(item->get_Glyph(), nullptr) << bad.toStdString();
    }
}

// ---- Chunks --------------------------------------------------------------------------------

Bytes itemBody(std::int32_t reserved, std::string_view caption, std::string_view shortCut, std::string_view function,
               std::string_view name)
{
    return Fixture().i32(reserved).text(caption).text(shortCut).text(function).text(name).bytes;
}

TEST(ScriptMenuChunks, ItemWithoutAndWithGlyph)
{
    Owned<TMapMenuItem> item(new TMapMenuItem("Open"));
    item->ShortCut = "Ctrl+O";
    item->Function = "DoOpen";
    item->Name = "miOpen";
    item->Add("Sub");
    const Bytes sub = Fixture().chunk(chunktag::MenuItem, Fixture().raw(itemBody(0, "Sub", "", "", "")).raw({0}).i32(0).bytes).bytes;
    const Bytes plain = Fixture()
                            .chunk(chunktag::MenuItem,
                                   Fixture().raw(itemBody(0, "Open", "Ctrl+O", "DoOpen", "miOpen")).raw({0}).i32(1).raw(sub).bytes)
                            .bytes;
    EXPECT_EQ(written(*item), plain);
    EXPECT_EQ(plain.size(), size_t(8 + 25 + 4 + 6 + 6 + 6 + sub.size()));

    QTemporaryDir dir;
    item->LoadGlyph(bmpFile(dir, "g.bmp", 16, 16));
    const Bytes withGlyph = written(*item);
    ASSERT_EQ(withGlyph.size(), plain.size() + 1024);
    // The flag, then pixel (0, 0) and pixel (0, 1): x is the outer loop.
    const size_t flagAt = 8 + 20 + 4 + 6 + 6 + 6;
    EXPECT_EQ(withGlyph[flagAt], 1);
    const Bytes firstTwo(withGlyph.begin() + flagAt + 1, withGlyph.begin() + flagAt + 9);
    EXPECT_EQ(firstTwo, (Bytes{0xFF, 0xFF, 0xFF, 0x00, 0x56, 0x34, 0x12, 0x00}));

    Owned<TMapMenuItem> back(new TMapMenuItem);
    EXPECT_EQ(readInto(*back, withGlyph), std::int64_t(withGlyph.size()));
    EXPECT_EQ(back->Caption, "Open");
    EXPECT_EQ(back->Name, "miOpen");
    ASSERT_NE(back->get_Glyph(), nullptr);
    EXPECT_EQ(back->get_Glyph()->Pixel(0, 1), 0x123456u);
    EXPECT_EQ(back->get_Glyph()->Pixel(1, 0), 0xFFFFFFu);
    EXPECT_EQ(written(*back), withGlyph);
}

TEST(ScriptMenuChunks, MenusRoundTripAndReplaceTheOldContent)
{
    Owned<TMapMenus> menus(new TMapMenus);
    menus->Add();
    menus->Add();
    menus->get_Menu(0)->set_Name("Main_menu");
    menus->get_Menu(0)->Add("\xD4\xE0\xE9\xEB"); // "Файл"
    menus->get_Menu(0)->get_Items(0)->Add("Exit");
    menus->get_Menu(0)->get_Items(0)->get_Items(0)->reserved = 42;
    const Bytes bytes = written(*menus);

    Owned<TMapMenus> back(new TMapMenus);
    back->Add();
    back->get_Menu(0)->Add("old");
    EXPECT_EQ(readInto(*back, bytes), std::int64_t(bytes.size()));
    ASSERT_EQ(back->get_Count(), 2);
    EXPECT_EQ(back->get_Menu(0)->get_Name(), "Main_menu");
    EXPECT_EQ(back->get_Menu(1)->get_Name(), "New menu");
    EXPECT_EQ(back->get_Menu(0)->get_Items(0)->get_Items(0)->reserved, 42);
    EXPECT_EQ(written(*back), bytes);

    const Bytes menu = Fixture().chunk(chunktag::Menu, Fixture().text("M").i32(0).bytes).bytes;
    EXPECT_EQ(written(*menus->get_Menu(1)), Fixture().chunk(chunktag::Menu, Fixture().text("New menu").i32(0).bytes).bytes);
    EXPECT_EQ(countedChunk(chunktag::Menus, 1, menu).size(), 8 + 4 + menu.size());
}

TEST(ScriptMenuChunks, ReadingIsBounded)
{
    const Bytes leaf = Fixture().chunk(chunktag::MenuItem, Fixture().raw(itemBody(0, "x", "", "", "")).raw({0}).i32(0).bytes).bytes;
    // Items nested `depth` levels deep.
    auto nested = [&](int depth) {
        Bytes item = leaf;
        for (int i = 1; i < depth; ++i)
            item = Fixture().chunk(chunktag::MenuItem, Fixture().raw(itemBody(0, "x", "", "", "")).raw({0}).i32(1).raw(item).bytes).bytes;
        return countedChunk(chunktag::Menus, 1, Fixture().chunk(chunktag::Menu, Fixture().text("M").i32(1).raw(item).bytes).bytes);
    };
    struct Case {
        const char *what;
        Bytes bytes;
        int menus;
        bool damaged;
    };
    const Case cases[] = {
        {"another tag", countedChunk(0x80050002, 0), 0, false},
        {"nested 65 deep", nested(65), 1, false},
        {"nested 500 deep", nested(500), 1, false},
        {"huge menu count", countedChunk(chunktag::Menus, 0x40000000), 0, true},
        {"glyph flag without pixels",
         countedChunk(chunktag::Menus, 1,
                      Fixture().chunk(chunktag::Menu,
                                      Fixture().text("M").i32(1).chunk(chunktag::MenuItem, Fixture().raw(itemBody(0, "x", "", "", "")).raw({3}).i32(0).bytes).bytes)
                          .bytes),
         1, true},
        // A menu whose items do not fit its body is dropped.
        {"item count past the menu", countedChunk(chunktag::Menus, 1, Fixture().chunk(chunktag::Menu, Fixture().text("M").i32(5).raw(leaf).bytes).bytes), 0,
         true},
    };
    for (const Case &c : cases) {
        Owned<TMapMenus> menus(new TMapMenus);
        menus->Add();
        bool damaged = false;
        const std::int64_t next = readInto(*menus, c.bytes, &damaged);
        EXPECT_TRUE(next == std::int64_t(c.bytes.size()) || (c.damaged && next == 0)) << c.what;
        EXPECT_EQ(menus->get_Count(), c.menus) << c.what;
        EXPECT_EQ(damaged, c.damaged) << c.what;
    }
}

TEST(ScriptMenuChunks, ADamagedSubItemEndsItsListAndKeepsWhatWasRead)
{
    auto item = [](const char *caption, int count = 0, const Bytes &children = {}) {
        return Fixture().chunk(chunktag::MenuItem, Fixture().raw(itemBody(0, caption, "", "", "")).raw({0}).i32(count).raw(children).bytes).bytes;
    };
    // Below "b": "c", then a chunk that claims more bytes than "b" holds, then "e".
    Bytes overlong = Fixture().u32(chunktag::MenuItem).i32(1000).bytes;
    const Bytes b = item("b", 3, Fixture().raw(item("c")).raw(overlong).raw(item("e")).bytes);
    // An item chunk of another tag is skipped whole and leaves an empty item.
    const Bytes other = Fixture().chunk(0x80030002, Fixture().i32(7).bytes).bytes;
    const Bytes menu = Fixture().chunk(chunktag::Menu, Fixture().text("M").i32(3).raw(item("a")).raw(b).raw(other).bytes).bytes;
    const Bytes bytes = countedChunk(chunktag::Menus, 1, menu);
    Owned<TMapMenus> menus(new TMapMenus);
    bool damaged = false;
    EXPECT_EQ(readInto(*menus, bytes, &damaged), std::int64_t(bytes.size()));
    EXPECT_TRUE(damaged);
    ASSERT_EQ(menus->get_Count(), 1);
    const TMapMenu *m = menus->get_Menu(0);
    ASSERT_EQ(m->get_Count(), 3);
    EXPECT_EQ(m->get_Items(0)->Caption, "a");
    ASSERT_EQ(m->get_Items(1)->get_Count(), 1);
    EXPECT_EQ(m->get_Items(1)->get_Items(0)->Caption, "c");
    EXPECT_EQ(m->get_Items(2)->Caption, "");
}

// A chain of `depth` items below the first item of a menu "Deep", built as a script does.
TMapMenuItem *deepChain(TMapMenus &menus, int depth)
{
    Call(&menus, "Add", kMethod, {Text("Deep")});
    TMapMenu *menu = menus.get_Menu(menus.IndexOfName("Deep"));
    Call(menu, "Insert", kMethod, {I4(0), Text("top"), Text("Top"), Text(""), Text("")});
    TMapMenuItem *item = menu->get_Items(0);
    for (int i = 1; i < depth; ++i) {
        Call(item, "Insert", kMethod, {I4(0), Text("n"), Text("Level"), Text("Ctrl+L"), Text("F")});
        item = item->get_Items(0);
    }
    item->Name = "bottom";
    return item;
}

TEST(ScriptMenuTrees, TenThousandLevelsSaveAndOpenAgainByteForByte)
{
    constexpr int kDepth = 10000;
    QTemporaryDir dir;
    const QString first = dir.filePath("deep.vmd");
    const QString second = dir.filePath("again.vmd");
    {
        Owned<TMapDocument> doc(new TMapDocument);
        TMapMenus &menus = *doc->scriptData()->Menus();
        TMapMenuItem *bottom = deepChain(menus, kDepth);
        TMapMenu *menu = menus.get_Menu(0);
        // Name search and the cycle check reach the bottom.
        EXPECT_FALSE(menu->IsValidItemName("bottom"));
        EXPECT_FALSE(menus.IsValidItemName("bottom"));
        EXPECT_TRUE(menu->IsValidItemName("nowhere"));
        EXPECT_FALSE(bottom->Insert(0, menu->get_Items(0)));
        EXPECT_EQ(bottom->get_Count(), 0);
        ASSERT_EQ(doc->SaveToFile(first), TMapDocument::SaveOk);
    }
    const std::uint8_t showErrors = ShowLoadErrors;
    ShowLoadErrors = 0;
    Owned<TMapDocument> back(new TMapDocument);
    EXPECT_EQ(back->Open(first), TMapDocument::LoadOk);
    ShowLoadErrors = showErrors;
    const TMapMenuItem *item = back->scriptData()->Menus()->get_Menu(0)->get_Items(0);
    int depth = 1;
    for (; item->get_Count() == 1; ++depth) item = item->get_Items(0);
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(item->Name, "bottom");
    ASSERT_EQ(back->SaveToFile(second), TMapDocument::SaveOk);
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytesA = a.readAll();
    EXPECT_GT(bytesA.size(), kDepth * 33);
    EXPECT_TRUE(bytesA == b.readAll());
}

TEST(ScriptMenuTrees, DeepTreesAreFreedWhileAScriptHoldsAPartOfThem)
{
    Owned<TMapMenus> menus(new TMapMenus);
    TMapMenuItem *bottom = deepChain(*menus, 20000);
    TMapMenuItem *middle = menus->get_Menu(0)->get_Items(0);
    for (int i = 0; i < 10000; ++i) middle = middle->get_Items(0);
    middle->AddRef(); // a script holds the middle of the chain
    menus->Delete(0);
    // The held part stays whole and usable, down to the bottom.
    const TMapMenuItem *item = middle;
    int below = 0;
    for (; item->get_Count() == 1; ++below) item = item->get_Items(0);
    EXPECT_EQ(below, 9999);
    EXPECT_EQ(item, bottom);
    EXPECT_EQ(item->Name, "bottom");
    middle->Release();
}

// ---- Script members ------------------------------------------------------------------------

TEST(ScriptMenuMembers, MenusAddAndFind)
{
    Owned<TMapMenus> menus(new TMapMenus);
    {
        Call add(menus.p, "Add", kMethod, {Text("File")});
        EXPECT_EQ(add.result.lVal, 0);
    }
    for (const char *refused : {"File", "a-b", "", "New menu"}) {
        Call add(menus.p, "Add", kMethod, {Text(refused)});
        EXPECT_EQ(add.hr, S_OK);
        EXPECT_EQ(add.result.lVal, -1) << refused;
    }
    EXPECT_EQ(Call(menus.p, "Add", kMethod, {I4(3)}).hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Call(menus.p, "Count", kGet, {}).result.lVal, 1);

    Call byName(menus.p, "Menu", kGet, {Text("File")});
    ASSERT_EQ(byName.result.vt, VT_DISPATCH);
    EXPECT_EQ(byName.result.pdispVal, menus->get_Menu(0));
    EXPECT_EQ(Call(menus.p, "Menu", kGet, {I4(0)}).result.pdispVal, menus->get_Menu(0));
    // An unknown Name leaves the result empty; an index out of range gives null.
    EXPECT_EQ(Call(menus.p, "Menu", kGet, {Text("Edit")}).result.vt, VT_EMPTY);
    EXPECT_EQ(Call(menus.p, "Menu", kGet, {I4(1)}).result.vt, VT_NULL);
    VARIANT object = Null();
    menus->AddRef(); // the argument's reference
    VariantFromDispatch(&object, menus.p);
    EXPECT_EQ(Call(menus.p, "Menu", kGet, {object}).hr, DISP_E_TYPEMISMATCH);

    // Scripts cannot rename a menu.
    Call rename(menus->get_Menu(0), "Name", kPut, {Text("Other")});
    EXPECT_EQ(rename.hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(menus->get_Menu(0), "Name", kGet, {}).text(), "File");

    Call del(menus.p, "Delete", kMethod, {I4(0)});
    EXPECT_EQ(del.result.vt, VT_NULL);
    EXPECT_EQ(menus->get_Count(), 0);
}

TEST(ScriptMenuMembers, InsertOnMenusAndItems)
{
    Owned<TMapMenus> menus(new TMapMenus);
    menus->Add();
    TMapMenu *menu = menus->get_Menu(0);
    menu->Add("first");
    menu->get_Items(0)->Add("sub");
    for (IDispatch *target : {static_cast<IDispatch *>(menu), static_cast<IDispatch *>(menu->get_Items(0))}) {
        auto count = [&] { return Call(target, "Count", kGet, {}).result.lVal; };
        auto at = [&](int i) {
            return target == menu ? menu->get_Items(i) : menu->get_Items(0)->get_Items(i);
        };
        {
            Call insert(target, "Insert", kMethod, {I4(1), Text("miName"), Text("Caption"), Text("F4"), Text("Run")});
            EXPECT_EQ(insert.hr, S_OK);
            EXPECT_EQ(insert.result.vt, VT_NULL);
        }
        ASSERT_EQ(count(), 2);
        const TMapMenuItem *made = at(1);
        EXPECT_EQ(made->Name, "miName");
        EXPECT_EQ(made->Caption, "Caption");
        EXPECT_EQ(made->ShortCut, "F4");
        EXPECT_EQ(made->Function, "Run");
        EXPECT_EQ(made->refCount(), 1);
        for (int refused : {3, -1}) {
            EXPECT_EQ(Call(target, "Insert", kMethod, {I4(refused), Text("n"), Text("c"), Text(""), Text("")}).hr, S_OK);
            EXPECT_EQ(count(), 2) << refused;
        }
        EXPECT_EQ(Call(target, "Insert", kMethod, {I4(0), Text("n"), I4(1), Text(""), Text("")}).hr, DISP_E_TYPEMISMATCH);
        EXPECT_EQ(Call(target, "Insert", kMethod, {I4(0), Text("n"), Text(""), Text("")}).hr, DISP_E_BADPARAMCOUNT);
        EXPECT_EQ(Call(target, "Items", kGet, {Text("miName")}).result.pdispVal, made);
        EXPECT_EQ(Call(target, "Items", kGet, {Text("nobody")}).result.vt, VT_EMPTY);
        EXPECT_EQ(Call(target, "Items", kGet, {I4(5)}).result.vt, VT_NULL);
        EXPECT_EQ(count(), 2);
    }
}

TEST(ScriptMenuMembers, ItemProperties)
{
    Owned<TMapMenuItem> item(new TMapMenuItem("c"));
    const char *properties[] = {"Caption", "Function", "Name", "ShortCut"};
    for (const char *property : properties) {
        Call put(item.p, property, kPut, {Text("not checked-")});
        EXPECT_EQ(put.hr, S_OK) << property;
        EXPECT_EQ(Call(item.p, property, kGet, {}).text(), "not checked-") << property;
        EXPECT_EQ(Call(item.p, property, kPut, {I4(1)}).hr, DISP_E_TYPEMISMATCH) << property;
    }
    item->Add("a");
    item->Add("b");
    {
        // A deleted item a script still holds stays usable.
        Call held(item.p, "Items", kGet, {I4(0)});
        EXPECT_EQ(Call(item.p, "Delete", kMethod, {I4(0)}).hr, S_OK);
        EXPECT_EQ(Call(held.result.pdispVal, "Caption", kGet, {}).text(), "a");
    }
    EXPECT_EQ(Call(item.p, "Delete", kMethod, {I4(9)}).hr, S_OK);
    EXPECT_EQ(Call(item.p, "Count", kGet, {}).result.lVal, 1);
}

TEST(ScriptMenuMembers, BuildingMembersWithoutHostTargets)
{
    Owned<TMapMenus> menus(new TMapMenus);
    Call(menus.p, "Add", kMethod, {Text("Main")});
    const std::vector<std::uint8_t> before = written(*menus);
    for (const char *apply : {"SetMainMenu", "SetPopUpMenu"}) {
        Call known(menus.p, apply, kMethod, {Text("Main")});
        EXPECT_EQ(known.result.vt, VT_BOOL);
        EXPECT_EQ(known.result.boolVal, VARIANT_TRUE) << apply;
        EXPECT_EQ(Call(menus.p, apply, kMethod, {Text("None")}).result.boolVal, VARIANT_FALSE) << apply;
    }
    for (auto [x, y] : {std::pair{0, 0}, {0, 1}, {-5, 7}}) {
        Call popUp(menus.p, "PopUp", kMethod, {I4(x), I4(y)});
        EXPECT_EQ(popUp.hr, S_OK);
        EXPECT_EQ(popUp.result.vt, VT_NULL);
    }
    Call toolBar(menus.p, "SetToolBar", kMethod, {Text("Main"), I4(0)});
    EXPECT_EQ(toolBar.result.vt, VT_BOOL);
    EXPECT_EQ(toolBar.result.boolVal, VARIANT_FALSE);
    Call clear(menus.p, "ClearToolBar", kMethod, {});
    EXPECT_EQ(clear.result.vt, VT_BOOL);
    EXPECT_EQ(clear.result.boolVal, VARIANT_FALSE);
    EXPECT_EQ(written(*menus), before);
}

} // namespace
