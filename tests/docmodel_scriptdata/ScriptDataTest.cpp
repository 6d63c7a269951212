// The script data as a whole: its chunk in both versions, reading it alone from a document
// file, and the document that owns it, writes it last and reads it in versions 3 and 4.
#include "ScriptDataSupport.h"

#include "docmodel/Chunk.h"
#include "docmodel/DocMessages.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapScriptData.h"
#include "platform/text/Cp1251.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Records the messages shown while it lives.
struct RecordedMessages {
    std::vector<std::string> texts;
    RecordedMessages() { SetMessageSink([this](std::string_view t) { texts.emplace_back(t); }); }
    ~RecordedMessages() { SetMessageSink({}); }
};

void fill(TMapScriptData &data, const std::string &tag)
{
    data.Menus()->Add();
    data.Menus()->get_Menu(0)->set_Name("Menu_" + tag);
    data.Menus()->get_Menu(0)->Add("Item " + tag);
    data.Functions()->Add("Fn_" + tag);
    data.Functions()->get_Items(0)->Body = "return '" + tag + "';";
    data.Functions()->setLanguage(1);
    data.Forms()->Add("Form_" + tag, 1);
    data.Forms()->get_Form(0)->set_Code("<b>" + tag + "</b>");
}

// What the script data holds, in one line.
std::string summary(const TMapScriptData &data)
{
    std::string out;
    for (int i = 0; i < data.Menus()->get_Count(); ++i) out += "menu " + data.Menus()->get_Menu(i)->get_Name() + ";";
    for (int i = 0; i < data.Functions()->get_Count(); ++i)
        out += "function " + data.Functions()->get_Items(i)->Name + " " + data.Functions()->get_Items(i)->Body + ";";
    for (int i = 0; i < data.Forms()->get_Count(); ++i)
        out += "form " + data.Forms()->get_Form(i)->get_Name() + " " + data.Forms()->get_Form(i)->get_Code() + ";";
    return out;
}

Bytes header(std::int32_t version)
{
    return Fixture().u32(docfile::Magic).i32(version).i32(0).bytes;
}

// ---- The chunk -----------------------------------------------------------------------------

TEST(ScriptDataChunk, RoundTripOfAllThreeLists)
{
    TMapScriptData data;
    fill(data, "a");
    const Bytes bytes = written(data);
    MemoryStream parts(bytes);
    // The body is the three list chunks back to back.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x02, 0x00, 0x06, 0x80}));
    const Bytes lists = concat({written(*data.Menus()), written(*data.Functions()), written(*data.Forms())});
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.end()), lists);

    TMapScriptData back;
    fill(back, "old");
    EXPECT_EQ(readInto(back, bytes), std::int64_t(bytes.size()));
    EXPECT_EQ(summary(back), "menu Menu_a;function Fn_a return 'a';;form Form_a <b>a</b>;");
    EXPECT_EQ(back.Functions()->language(), 1);
    EXPECT_EQ(written(back), bytes);
}

TEST(ScriptDataChunk, VersionsAndOtherTags)
{
    TMapScriptData source;
    fill(source, "new");
    const Bytes v1 = Fixture().chunk(chunktag::ScriptDataV1, concat({written(*source.Menus()), written(*source.Functions())})).bytes;
    const Bytes whole = written(source);
    const Bytes body(whole.begin() + 8, whole.end());
    const Bytes v1WithForms = Fixture().chunk(chunktag::ScriptDataV1, body).bytes;
    const Bytes other = Fixture().chunk(0x80060003, body).bytes;
    const Bytes menusOnly = Fixture().chunk(chunktag::ScriptData, written(*source.Menus())).bytes;
    struct Case {
        const char *what;
        Bytes bytes;
        const char *result;
    };
    const Case cases[] = {
        {"version 1", v1, "menu Menu_new;function Fn_new return 'new';;"},
        {"version 1 does not read forms", v1WithForms, "menu Menu_new;function Fn_new return 'new';;"},
        {"another tag", other, "menu Menu_old;function Fn_old return 'old';;form Form_old <b>old</b>;"},
        {"lists missing at the end", menusOnly, "menu Menu_new;"},
    };
    for (const Case &c : cases) {
        TMapScriptData data;
        fill(data, "old");
        bool damaged = true;
        EXPECT_EQ(readInto(data, c.bytes, &damaged), std::int64_t(c.bytes.size())) << c.what;
        EXPECT_FALSE(damaged) << c.what;
        EXPECT_EQ(summary(data), c.result) << c.what;
    }
}

// ---- Reading the script data alone ---------------------------------------------------------

class ScriptDataFile : public ::testing::Test {
protected:
    QString write(const Bytes &bytes)
    {
        const QString path = dir.filePath(QString::number(++files) + ".vmd");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    QTemporaryDir dir;
    int files = 0;
};

TEST_F(ScriptDataFile, FindsTheChunkAfterOthers)
{
    TMapScriptData source;
    fill(source, "file");
    const Bytes unknown = Fixture().chunk(0x12345678, Fixture().i32(1).i32(2).bytes).bytes;
    const Bytes empty = Fixture().chunk(0x00020001, {}).bytes;
    for (std::int32_t version : {3, 4, 9}) {
        TMapScriptData data;
        fill(data, "old");
        EXPECT_EQ(data.LoadFromFile(write(concat({header(version), unknown, empty, written(source)}))), 0) << version;
        EXPECT_EQ(summary(data), summary(source)) << version;
    }
    // A chunk of kind 0x8006 in any version is the script data.
    const Bytes v1 = Fixture().chunk(chunktag::ScriptDataV1, concat({written(*source.Menus()), written(*source.Functions())})).bytes;
    TMapScriptData data;
    EXPECT_EQ(data.LoadFromFile(write(concat({header(3), unknown, v1}))), 0);
    EXPECT_EQ(summary(data), "menu Menu_file;function Fn_file return 'file';;");
}

TEST_F(ScriptDataFile, ErrorsAndFilesWithoutScriptData)
{
    TMapScriptData source;
    fill(source, "file");
    Bytes damaged = written(source);
    damaged[8 + 4] = 0x7F; // the menus chunk's length runs past the script data
    const Bytes unknown = Fixture().chunk(0x12345678, Fixture().i32(1).bytes).bytes;
    struct Case {
        const char *what;
        QString path;
        int result;
        const char *message; // UTF-8; "" for none
    };
    const Case cases[] = {
        {"missing file", dir.filePath("missing.vmd"), 1, "Ошибка открытия файла"},
        {"wrong magic", write(concat({Fixture().u32(0x766D6421).i32(3).i32(0).bytes, written(source)})), 2,
         "Неизвестный формат файла"},
        {"too short for a header", write(Fixture().u32(docfile::Magic).bytes), 2, "Неизвестный формат файла"},
        {"version 2", write(concat({header(2), written(source)})), 3, "Неподдерживаемая версия файла"},
        {"no script data", write(concat({header(3), unknown})), 0, ""},
        {"header only", write(header(3)), 0, ""},
        {"negative length ends the scan", write(concat({header(3), Fixture().u32(0x12345678).i32(-8).bytes, written(source)})), 0, ""},
        {"length past the end ends the scan", write(concat({header(3), Fixture().u32(0x12345678).i32(1000).bytes, written(source)})), 0, ""},
    };
    for (const Case &c : cases) {
        TMapScriptData data;
        fill(data, "old");
        const std::string before = summary(data);
        RecordedMessages messages;
        EXPECT_EQ(data.LoadFromFile(c.path), c.result) << c.what;
        EXPECT_EQ(summary(data), before) << c.what;
        if (*c.message) EXPECT_EQ(messages.texts, std::vector<std::string>{cp1251::fromUtf8(c.message)}) << c.what;
        else EXPECT_TRUE(messages.texts.empty()) << c.what;

        ShowLoadErrors = 0;
        EXPECT_EQ(data.LoadFromFile(c.path), c.result) << c.what;
        ShowLoadErrors = 1;
        EXPECT_EQ(messages.texts.size(), *c.message ? 1u : 0u) << c.what;
    }

    // Damaged script data is read as far as it goes, silently: here the menus chunk takes
    // in the chunks after it, so only its menu is found.
    TMapScriptData data;
    fill(data, "old");
    RecordedMessages messages;
    EXPECT_EQ(data.LoadFromFile(write(concat({header(3), damaged}))), 0);
    EXPECT_EQ(summary(data), "menu Menu_file;");
    EXPECT_TRUE(messages.texts.empty());
}

// ---- The document --------------------------------------------------------------------------

Bytes savedBytes(const TMapDocument &doc)
{
    MemoryStream stream;
    EXPECT_GT(doc.SaveToStream(stream, 0), 0);
    return stream.bytes();
}

int openBytes(TMapDocument &doc, const Bytes &bytes)
{
    MemoryStream stream(bytes);
    doc.LoadFromStream(stream, 0);
    return doc.lastLoadError();
}

TEST(DocumentScriptData, SavedLastAndReadBack)
{
    Owned<TMapDocument> doc(new TMapDocument);
    doc->pages()->Add();
    fill(*doc->scriptData(), "doc");
    const Bytes bytes = savedBytes(*doc);
    const Bytes tail = written(*doc->scriptData());
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(Bytes(bytes.end() - std::ptrdiff_t(tail.size()), bytes.end()), tail);

    Owned<TMapDocument> back(new TMapDocument);
    TMapScriptData *same = back->scriptData();
    TMapMenus *menus = same->Menus();
    fill(*same, "old");
    ASSERT_EQ(openBytes(*back, bytes), 0);
    EXPECT_EQ(back->scriptData(), same);
    EXPECT_EQ(same->Menus(), menus); // emptied and refilled, not replaced
    EXPECT_EQ(summary(*same), summary(*doc->scriptData()));
    EXPECT_EQ(savedBytes(*back), bytes);
}

TEST(DocumentScriptData, VersionsOfTheDocumentFile)
{
    Owned<TMapDocument> doc(new TMapDocument);
    fill(*doc->scriptData(), "doc");
    const Bytes v3 = savedBytes(*doc);
    const Bytes scriptData = written(*doc->scriptData());
    const Bytes before(v3.begin() + 12, v3.end() - std::ptrdiff_t(scriptData.size()));
    const Bytes extra = Fixture().chunk(0x00150001, Fixture().i32(1).i32(2).bytes).bytes;
    struct Case {
        const char *what;
        Bytes bytes;
        const char *tag; // whose script data the document holds afterwards
    };
    const Case cases[] = {
        {"version 3", v3, "doc"},
        {"version 4: after the extra chunk", concat({header(4), before, extra, scriptData}), "doc"},
        {"version 2 keeps the script data it had", concat({header(2), before, scriptData}), "old"},
        {"version 3 without script data keeps it too", concat({header(3), before}), "old"},
    };
    for (const Case &c : cases) {
        Owned<TMapDocument> back(new TMapDocument);
        fill(*back->scriptData(), "old");
        ASSERT_EQ(openBytes(*back, c.bytes), 0) << c.what;
        TMapScriptData expected;
        fill(expected, c.tag);
        EXPECT_EQ(summary(*back->scriptData()), summary(expected)) << c.what;
    }
}

TEST(DocumentScriptData, DamagedScriptDataOpensWithWhatCouldBeRead)
{
    Owned<TMapDocument> doc(new TMapDocument);
    fill(*doc->scriptData(), "doc");
    Bytes bytes = savedBytes(*doc);
    const Bytes forms = written(*doc->scriptData()->Forms());
    const size_t formsCountAt = bytes.size() - forms.size() + 8;
    bytes[formsCountAt] = 9; // nine forms, one stored

    Owned<TMapDocument> back(new TMapDocument);
    fill(*back->scriptData(), "old");
    back->pages()->Add();
    EXPECT_EQ(openBytes(*back, bytes), TMapDocument::LoadOk);
    EXPECT_EQ(back->pages()->get_Count(), 0);
    // The form list's count does not fit its body: it reads no form; the menus and the
    // functions before it are whole.
    EXPECT_EQ(summary(*back->scriptData()), "menu Menu_doc;function Fn_doc return 'doc';;");
    EXPECT_EQ(back->lastLoadDamage().skipped,
              (std::map<std::uint16_t, int>{{chunktag::kindOf(chunktag::Forms), 1}}));
}

} // namespace
