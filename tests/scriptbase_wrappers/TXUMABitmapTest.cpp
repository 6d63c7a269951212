/*
 * Checks the bitmap object that scripts use for sizes, pixels, pen and brush styles, simple
 * drawing and picture files. Script calls go through ScriptCall to a wrapper, which works on a
 * TBitmap that it either made itself or was given; the fixture supplies a wrapper with its own
 * bitmap, and some tests build more. Values that fail to convert or files that fail to load mostly
 * leave the bitmap as it was, so the tests read the state back after such calls. Pen and brush
 * settings belong to the TBitmap, not to the wrapper, and a wrapper must survive the loss of a
 * bitmap it does not own.
 */
#include "scriptbase/TXUMABitmap.h"
#include "scriptbase/TXUMAFont.h"
#include "ScriptCall.h"

#include "platform/gdi/Bmp.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <memory>

namespace {

class TXUMABitmapTest : public ::testing::Test {
protected:
    void SetUp() override { bitmap = new TXUMABitmap(); }
    void TearDown() override { bitmap->Release(); }

    // Reads with the method and property-get flags combined, so the same helper serves plain
    // properties and those with arguments, such as Pixel.
    std::int32_t get(const char *name, std::vector<VARIANT> args = {})
    {
        return ScriptCall(bitmap, name, kCallOrGet, std::move(args)).integer();
    }
    std::string getText(const char *name) { return ScriptCall(bitmap, name, kGet, {}).text(); }
    // Passes no result VARIANT, so these calls also show that the object copes with a null result
    // pointer. S_OK does not prove success: an unsupported file type returns it too.
    void call(const char *name, std::vector<VARIANT> args)
    {
        EXPECT_EQ(ScriptCall(bitmap, name, kMethod, std::move(args), false).hr, S_OK) << name;
    }
    void sized(int w, int h)
    {
        PutValue(bitmap, "Width", I4(w));
        PutValue(bitmap, "Height", I4(h));
    }
    QString path(const char *name) const { return QDir(dir.path()).filePath(name); }
    // Script strings are in code page 1251, so the temporary path has to be expressible in it for
    // the files to be found.
    VARIANT pathArg(const char *name) const
    {
        return Text(cp1251::fromQString(path(name)));
    }

    TXUMABitmap *bitmap = nullptr;
    // Removes the directory and its files when the fixture is destroyed, so no test sees files
    // left by another.
    QTemporaryDir dir;
};

} // namespace

TEST_F(TXUMABitmapTest, SizeStartsEmptyAndPutsReturnTheSize)
{
    EXPECT_EQ(get("Width"), 0);
    EXPECT_EQ(get("Height"), 0);
    // A put can return a result: the size in force afterwards. A refused put therefore answers
    // with the old 10, which is how the loop below recognises it.
    EXPECT_EQ(ScriptCall(bitmap, "Width", kPut, {I4(10)}).integer(), 10);
    EXPECT_EQ(get("Width"), 10);
    // Values that do not convert, and sizes that are negative or too large, change nothing.
    for (VARIANT v : {Text("20"), I4(-1), I4(100000), I4(40000)})
        EXPECT_EQ(ScriptCall(bitmap, "Width", kPut, {v}).integer(), 10);
    // A real is cut and not rounded, so 4.8 becomes 4.
    PutValue(bitmap, "Height", R8(4.8));
    EXPECT_EQ(get("Height"), 4);
    EXPECT_EQ(bitmap->bitmap()->image().size(), QSize(10, 4));
}

TEST_F(TXUMABitmapTest, PixelPutThenGet)
{
    sized(4, 4);
    EXPECT_EQ(ScriptCall(bitmap, "Pixel", kPut, {I4(1), I4(2), I4(0x0000FF)}).integer(), 0x0000FF);
    EXPECT_EQ(get("Pixel", {I4(1), I4(2)}), 0x0000FF);
    EXPECT_EQ(get("Pixel", {I4(0), I4(0)}), 0xFFFFFF) << "new pixels are white";
    // Valid columns are 0 to 3. The -1 cannot be mistaken for a colour such as white, which is
    // 0xFFFFFF.
    EXPECT_EQ(get("Pixel", {I4(4), I4(0)}), -1) << "outside";

    // The text "1" is not turned into a number for a coordinate; the call fails instead.
    ScriptCall text(bitmap, "Pixel", kCallOrGet, {Text("1"), I4(2)});
    EXPECT_EQ(text.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(text.argErr, 2u);
    ScriptCall three(bitmap, "Pixel", kGet, {I4(1), I4(2), I4(3)});
    EXPECT_EQ(three.hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(three.argErr, 3u);
}

TEST_F(TXUMABitmapTest, StylesByExactName)
{
    EXPECT_EQ(getText("PenStyle"), "Solid");
    EXPECT_EQ(getText("BrushStyle"), "Solid");
    EXPECT_EQ(ScriptCall(bitmap, "BrushStyle", kPut, {Text("Cross")}).text(), "Cross");
    EXPECT_EQ(bitmap->bitmap()->BrushStyle(), TBrushStyle::bsCross);
    EXPECT_EQ(getText("BrushStyle"), "Cross");
    // An unknown style name is no error: the put returns an empty text and the style set before
    // stays.
    EXPECT_EQ(ScriptCall(bitmap, "BrushStyle", kPut, {Text("cross")}).text(), "");
    EXPECT_EQ(getText("BrushStyle"), "Cross");
    EXPECT_EQ(ScriptCall(bitmap, "PenStyle", kPut, {Text("InsideFrame")}).text(), "InsideFrame");
    EXPECT_EQ(ScriptCall(bitmap, "PenStyle", kPut, {Text("DiagCross")}).text(), "") << "a brush name";
    // A value that is not a text does fail, unlike a text that names no style.
    EXPECT_EQ(ScriptCall(bitmap, "PenStyle", kPut, {I4(1)}).hr, DISP_E_TYPEMISMATCH);
}

TEST_F(TXUMABitmapTest, ColoursIgnoreValuesThatDoNotConvert)
{
    EXPECT_EQ(ScriptCall(bitmap, "PenColor", kPut, {I4(0x123456)}).integer(), 0x123456);
    // For a colour, a value of the wrong type is passed over without an error and the put returns
    // the colour still in force.
    EXPECT_EQ(ScriptCall(bitmap, "PenColor", kPut, {Text("red")}).integer(), 0x123456);
    EXPECT_EQ(ScriptCall(bitmap, "BrushColor", kPut, {R8(255.5)}).integer(), 255);
    EXPECT_EQ(get("BrushColor"), 255);
}

TEST_F(TXUMABitmapTest, DrawsWithTheCanvasPenAndBrush)
{
    sized(6, 5);
    PutValue(bitmap, "PenColor", I4(0x0000FF));
    PutValue(bitmap, "BrushColor", I4(0x00FF00));
    call("Line", {I4(0), I4(0), I4(3), I4(0)});
    EXPECT_EQ(get("Pixel", {I4(2), I4(0)}), 0x0000FF);
    EXPECT_EQ(get("Pixel", {I4(3), I4(0)}), 0xFFFFFF) << "the end point is excluded";
    // The right and bottom edges are excluded too: the shape covers 1 to 4 both ways, with the pen
    // on its border and the brush inside, so column 5 stays white.
    call("Rectangle", {I4(1), I4(1), I4(5), I4(5)});
    EXPECT_EQ(get("Pixel", {I4(1), I4(1)}), 0x0000FF);
    EXPECT_EQ(get("Pixel", {I4(2), I4(2)}), 0x00FF00);
    EXPECT_EQ(get("Pixel", {I4(5), I4(4)}), 0xFFFFFF);
    EXPECT_EQ(ScriptCall(bitmap, "Ellipse", kMethod, {I4(0), I4(0), I4(5)}).hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(ScriptCall(bitmap, "Ellipse", kMethod, {I4(0), I4(0), I4(5), Text("5")}).hr,
              DISP_E_TYPEMISMATCH);
    // A drawing method asked for a result gives null, not an empty or numeric value.
    ScriptCall line(bitmap, "Line", kMethod, {I4(0), I4(0), I4(1), I4(1)});
    EXPECT_TRUE(line.isNull());
}

TEST_F(TXUMABitmapTest, CanvasStateLivesOnTheBitmapAcrossWrappers)
{
    TBitmap glyph;
    glyph.SetSize(4, 1);
    auto *first = new TXUMABitmap(&glyph);
    PutValue(first, "PenColor", I4(0xFF0000));
    first->Release();
    auto *second = new TXUMABitmap(&glyph);
    // The second wrapper never sets a pen colour; it draws with the one the first left on the
    // glyph. The end point 4 is excluded, so pixel 3 is the last one painted.
    ScriptCall(second, "Line", kMethod, {I4(0), I4(0), I4(4), I4(0)}, false);
    second->Release();
    EXPECT_EQ(glyph.Pixel(3, 0), 0xFF0000u) << "the wrapper did not free the glyph either";
}

TEST_F(TXUMABitmapTest, OwnedBitmapDiesWithTheObjectWrappedOneDoesNot)
{
    auto *owner = new TXUMABitmap();
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<TBitmap> owned = owner->bitmap();
    EXPECT_FALSE(owner->wrapped());
    owner->Release();
    EXPECT_TRUE(owned.isNull());

    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(3, 3);
    auto *wrapper = new TXUMABitmap(glyph.get());
    EXPECT_TRUE(wrapper->wrapped());
    glyph.reset();  // the control went away first
    // With its bitmap gone the wrapper still answers: size 0, empty style names, and drawing that
    // does nothing. It must notice the deletion by itself, since nobody tells it.
    EXPECT_EQ(ScriptCall(wrapper, "Width", kGet, {}).integer(), 0);
    ScriptCall(wrapper, "Line", kMethod, {I4(0), I4(0), I4(2), I4(2)}, false);
    EXPECT_EQ(ScriptCall(wrapper, "PenStyle", kGet, {}).text(), "");
    wrapper->Release();
}

TEST_F(TXUMABitmapTest, LoadAndSaveByExactLowerCaseExtension)
{
    ASSERT_TRUE(dir.isValid());
    sized(3, 2);
    ScriptCall(bitmap, "Pixel", kPut, {I4(2), I4(1), I4(0x0000FF)}, false);
    call("SaveToFile", {pathArg("a.bmp")});
    call("SaveToFile", {pathArg("a.png")});
    // Only the lower-case endings bmp and png are written. The other two saves still return S_OK
    // and simply leave no file.
    call("SaveToFile", {pathArg("a.jpg")});
    call("SaveToFile", {pathArg("b.PNG")});
    EXPECT_TRUE(QFile::exists(path("a.bmp")));
    EXPECT_TRUE(QFile::exists(path("a.png")));
    EXPECT_FALSE(QFile::exists(path("a.jpg")));
    EXPECT_FALSE(QFile::exists(path("b.PNG")));
    // Copies a real picture, so that the width of 0 further down is caused by the upper-case
    // ending and not by bad contents.
    QFile::copy(path("a.bmp"), path("A.BMP"));

    for (const char *name : {"a.bmp", "a.png"}) {
        auto *loaded = new TXUMABitmap();
        ScriptCall load(loaded, "LoadFromFile", kMethod, {pathArg(name)});
        EXPECT_EQ(load.hr, S_OK);
        EXPECT_TRUE(load.isNull());
        EXPECT_EQ(ScriptCall(loaded, "Width", kGet, {}).integer(), 3) << name;
        EXPECT_EQ(ScriptCall(loaded, "Pixel", kCallOrGet, {I4(2), I4(1)}).integer(), 0x0000FF) << name;
        loaded->Release();
    }
    auto *upper = new TXUMABitmap();
    ScriptCall(upper, "LoadFromFile", kMethod, {pathArg("A.BMP")}, false);
    EXPECT_EQ(ScriptCall(upper, "Width", kGet, {}).integer(), 0);
    upper->Release();
    EXPECT_EQ(ScriptCall(bitmap, "LoadFromFile", kMethod, {I4(1)}).hr, DISP_E_TYPEMISMATCH);
}

TEST_F(TXUMABitmapTest, AFileThatDoesNotDecodeLeavesTheBitmapAsItWas)
{
    ASSERT_TRUE(dir.isValid());
    sized(2, 2);
    for (const char *name : {"bad.bmp", "bad.png"}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Begins like a BMP, so a check of the first two letters alone would let it through.
        f.write("BM not really a picture");
        f.close();
        call("LoadFromFile", {pathArg(name)});
        EXPECT_EQ(get("Width"), 2) << name;
    }
    call("LoadFromFile", {pathArg("missing.bmp")});
    EXPECT_EQ(get("Height"), 2);

    // A PNG whose header claims a size beyond the limits is not decoded.
    QImage wide(1, 1, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(path("ok.png")));
    QFile png(path("ok.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadWrite));
    QByteArray bytes = png.readAll();
    // In a PNG the width is stored in bytes 16 to 19, highest byte first, so this claims
    // 0x00010000 = 65536 columns.
    bytes[16] = char(0x00); bytes[17] = char(0x01); bytes[18] = char(0x00); bytes[19] = char(0x00);
    // Goes back to the start so that the changed bytes, equal in length, overwrite the file in
    // place.
    png.seek(0);
    png.write(bytes);
    png.close();
    call("LoadFromFile", {pathArg("ok.png")});
    EXPECT_EQ(get("Width"), 2);
}

TEST_F(TXUMABitmapTest, LoadFromBlobAndUnknownIdsGiveZero)
{
    // The answer is 0 whatever the flags and arguments are; not even their number is checked.
    EXPECT_EQ(ScriptCall(bitmap, "LoadFromBlob", kMethod, {I4(1), Text("x")}).integer(), 0);
    EXPECT_EQ(ScriptCall(bitmap, "LoadFromBlob", kGet, {}).integer(), 0);
    ScriptCall unknown(bitmap, "width", kGet, {});
    EXPECT_EQ(unknown.id, DISPID_UNKNOWN);
    // An unknown member gives the integer 0 here, whereas the grid's cell store gives null.
    EXPECT_EQ(unknown.integer(), 0);
}

TEST_F(TXUMABitmapTest, ClassInfoIsAnsweredWithoutAReferenceAndCheckedByType)
{
    void *info = nullptr;
    const std::int32_t before = bitmap->refCount();
    ASSERT_EQ(bitmap->QueryInterface(IID_IXUMAClassInfo, &info), S_OK);
    // This one interface is handed out without counting a reference, so a caller must not release
    // it.
    EXPECT_EQ(bitmap->refCount(), before);
    EXPECT_EQ(static_cast<IXUMAClassInfo *>(info)->ClassName(), "TXUMABitmap");
    EXPECT_EQ(TXUMABitmap::fromDispatch(bitmap), bitmap);

    TFont font;
    auto *other = new TXUMAFont(&font);
    void *none = &font;
    EXPECT_EQ(other->QueryInterface(IID_IXUMAClassInfo, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // The font object does not answer the class info request, so the cast gives null instead of
    // treating it as a bitmap.
    EXPECT_EQ(TXUMABitmap::fromDispatch(other), nullptr);
    EXPECT_EQ(TXUMABitmap::fromDispatch(nullptr), nullptr);
    other->Release();
}

TEST_F(TXUMABitmapTest, PictureBytesRoundTripUnchanged)
{
    // A 1-bit file, which our writer never produces: it must come back byte for byte.
    std::string file = "BM";
    // Appends the lowest byte first, the order that BMP files use.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) file += char(v >> (8 * i) & 0xFF); };
    auto u16 = [&](std::uint32_t v) { file += char(v & 0xFF); file += char(v >> 8 & 0xFF); };
    // The pixels start after 14 bytes of file header, 40 of picture header and two palette entries
    // of 4 bytes, which makes 62; one row padded to 4 bytes follows.
    u32(62 + 4); u32(0); u32(62);
    u32(40); u32(2); u32(1); u16(1); u16(1); u32(0); u32(4); u32(0); u32(0); u32(2); u32(0);
    u32(0x000000); u32(0xFFFFFF);
    // The highest bit is the leftmost pixel. 0x40 is 01 in its top two bits, so pixel 0 takes the
    // black palette entry and pixel 1 the white one.
    u32(0x40);
    TXUMABitmap *picture = TXUMABitmap::fromBmpBytes(file);
    ASSERT_NE(picture, nullptr);
    // An untouched picture gives back the bytes it was loaded from; they are not encoded anew.
    EXPECT_EQ(picture->bitmap()->SaveToStream(), file);
    EXPECT_EQ(ScriptCall(picture, "Pixel", kCallOrGet, {I4(1), I4(0)}).integer(), 0xFFFFFF);
    // Once drawn on, it saves in the writer's one form.
    ScriptCall(picture, "Pixel", kPut, {I4(0), I4(0), I4(0x0000FF)}, false);
    const std::string changed = picture->bitmap()->SaveToStream();
    EXPECT_NE(changed, file);
    // Decodes the new bytes, to show that the drawn pixel was saved and the old bytes were not
    // simply kept.
    EXPECT_EQ(gdi::FromQRgb(gdi::ReadBmp(changed).pixel(0, 0)), 0x0000FFu);
    picture->Release();
    EXPECT_EQ(TXUMABitmap::fromBmpBytes("not a bitmap"), nullptr);
}
