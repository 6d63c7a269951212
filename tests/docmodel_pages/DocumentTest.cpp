// The document: defaults, fixed properties, GUIDs and script members.
#include "DocTestSupport.h"
#include "ScriptCall.h"

#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObjects.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>

namespace {

bool isGuidText(const std::string &s)
{
    if (s.size() != 38 || s.front() != '{' || s.back() != '}') return false;
    for (size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const char c = s[i];
        if (dash ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

TEST(Document, NewDocumentDefaults)
{
    Owned<TMapDocument> doc(new TMapDocument);
    EXPECT_EQ(doc->pages()->get_Count(), 0);
    EXPECT_EQ(doc->pages()->get_CurrentPage(), -1);
    EXPECT_EQ(doc->lastLoadError(), 0);
    TObjectParam &v = *doc->values();
    EXPECT_EQ(v.GetValue(TMapDocument::MapName), "New map");
    EXPECT_EQ(v.GetValue(TMapDocument::Autor), "Undefined");
    EXPECT_EQ(v.GetValue(TMapDocument::Scale), "0");
    EXPECT_EQ(v.GetValue(TMapDocument::DocType), "");
    EXPECT_TRUE(isGuidText(guidOf(*doc))) << guidOf(*doc);
    const std::pair<std::int32_t, const char *> fixed[] = {
        {1, "Map name"}, {2, "Autor"}, {3, "Scale"}, {1000000, "GUID"}, {1000001, "DocType"}};
    ASSERT_EQ(doc->schema()->get_Count(), 5);
    for (auto [id, name] : fixed) EXPECT_EQ(doc->schema()->Find(id)->get_Name(), name);
    EXPECT_EQ(doc->schema()->Find(3)->type(), ptInteger);

    // The library of cartographic marks is a layer of no page with a GUID property.
    TMapObjects *lib = doc->mapMarks();
    EXPECT_EQ(lib->page(), nullptr);
    EXPECT_EQ(lib->document(), nullptr);
    ASSERT_NE(lib->objectSchema()->Find(1000000), nullptr);
    EXPECT_EQ(lib->objectSchema()->Find(1000000)->get_Name(), "GUID");
    EXPECT_EQ(doc->commLibrary()->page(), nullptr);
    EXPECT_EQ(doc->commLibrary()->get_CommMarks(), doc->commMarks());
    EXPECT_EQ(doc->commMarks()->get_Count(), 0);
    ASSERT_NE(doc->commMarks()->schema()->Find(1000000), nullptr);
    EXPECT_EQ(doc->commMarks()->schema()->Find(1000000)->get_Name(), "GUID");

    Owned<TMapDocument> other(new TMapDocument);
    EXPECT_NE(guidOf(*doc), guidOf(*other));
}

TEST(Document, EnsureDefaultParamsRepairsTheFixedEntries)
{
    Owned<TMapDocument> doc(new TMapDocument);
    const std::string guid = guidOf(*doc);
    doc->schema()->Find(TMapDocument::Guid)->set_Name("Renamed");
    doc->schema()->Delete(doc->schema()->get_Count() - 1); // DocType
    doc->EnsureDefaultParams();
    EXPECT_EQ(doc->schema()->Find(TMapDocument::Guid)->get_Name(), "GUID");
    EXPECT_EQ(doc->schema()->Find(TMapDocument::DocType)->get_Name(), "DocType");
    EXPECT_EQ(guidOf(*doc), guid); // a GUID that is there is kept
    doc->values()->SetValue(TMapDocument::Guid, "");
    doc->EnsureDefaultParams();
    EXPECT_TRUE(isGuidText(guidOf(*doc)));
    EXPECT_NE(guidOf(*doc), guid);
}

TEST(Document, ScriptMembers)
{
    Owned<TMapDocument> doc(new TMapDocument);
    {
        Call pages(doc.p, "Pages", kGet, {});
        ASSERT_EQ(pages.result.vt, VT_DISPATCH);
        EXPECT_EQ(ScriptObject::fromDispatch(pages.result.pdispVal), doc->pages());
        Call params(doc.p, "Params", kGet, {});
        EXPECT_EQ(ScriptObject::fromDispatch(params.result.pdispVal), doc->values());
        Call marks(doc.p, "MapMarks", kGet, {});
        EXPECT_EQ(ScriptObject::fromDispatch(marks.result.pdispVal), doc->mapMarks());
        Call commMarks(doc.p, "CommMarks", kGet, {});
        EXPECT_EQ(ScriptObject::fromDispatch(commMarks.result.pdispVal), doc->commMarks());
        Call unknown(doc.p, "Compas", kGet, {});
        EXPECT_EQ(unknown.hr, S_OK);
        EXPECT_EQ(unknown.result.vt, VT_NULL);
        Call value(params.result.pdispVal, "Value", kGet, {Text("Map name")});
        EXPECT_EQ(value.text(), "New map");
    }
    // Open with anything but a text does nothing.
    doc->pages()->Add();
    {
        Call open(doc.p, "Open", kMethod, {I4(5)});
        EXPECT_EQ(open.hr, S_OK);
        EXPECT_EQ(open.result.vt, VT_NULL);
    }
    EXPECT_EQ(doc->pages()->get_Count(), 1);

    QTemporaryDir dir;
    Owned<TMapDocument> saved(new TMapDocument);
    const QString path = dir.filePath(QString::fromUtf8("карта.vmd"));
    ASSERT_EQ(saved->SaveToFile(path), 0);
    {
        Call open(doc.p, "Open", kMethod, {Text(cp1251::fromQString(path).c_str())});
        EXPECT_EQ(open.result.vt, VT_I4);
        EXPECT_EQ(open.result.lVal, 0);
        RecordedMessages messages;
        Call missing(doc.p, "Open", kMethod, {Text(cp1251::fromQString(dir.filePath("none.vmd")).c_str())});
        EXPECT_EQ(missing.result.lVal, 1);
        EXPECT_EQ(messages.texts.size(), 1u);
    }
    EXPECT_EQ(doc->pages()->get_Count(), 0);
    EXPECT_EQ(guidOf(*doc), guidOf(*saved));
}

TEST(Document, ScriptsKeepPartsOfADocumentThatIsGone)
{
    auto *doc = new TMapDocument;
    doc->pages()->Add();
    TMapPage *page = doc->pages()->get_Page(0);
    page->AddLayer();
    page->AddRef();
    TMapCommLevels *lib = doc->commLibrary();
    lib->AddRef();
    doc->Release();
    EXPECT_EQ(page->document(), nullptr);
    EXPECT_EQ(page->get_Layer(0)->document(), nullptr);
    EXPECT_EQ(lib->get_CommMarks(), nullptr);
    {
        Call params(page, "Params", kGet, {});
        Call value(params.result.pdispVal, "Value", kGet, {I4(1)});
        EXPECT_EQ(value.text(), "New page");
    }
    page->Release();
    lib->Release();
}

} // namespace
