// Templates from the source document placed by the map editor, pictures turned into
// rasters, and the tool windows the editor tells about selections and deletions.
#include "EditorFixture.h"

#include "docmodel/DocMessages.h"
#include "docmodel/TMapMarks.h"
#include "platform/gdi/Bmp.h"

#include <QFile>
#include <QTemporaryDir>

class TemplatesTest : public EditorFixture {
protected:
    TemplatesTest()
    {
        source = editor->sourceDocument();
        source->pages()->Add();
        srcPage = source->pages()->get_Page(0);
        srcPage->AddLayer();
    }
    TMapObject *addSource(int type)
    {
        TMapObjects &objects = *srcPage->get_Layer(0);
        return objects.get_MapObject(objects.Add(type));
    }
    static int addLibraryMark(TMapDocument &doc, const char *guid)
    {
        TMapObjects &library = *doc.mapMarks();
        const int index = library.AddRasterObject();
        library.get_MapObject(index)->EnsureParamValues();
        library.get_MapObject(index)->values()->SetValue(TMapObjects::Guid, guid);
        return index;
    }

    TMapDocument *source = nullptr;
    TMapPage *srcPage = nullptr;
};

TEST_F(TemplatesTest, ACopyOfTheSourceObjectIsPlacedAtTheClick)
{
    TMapObject *src = addSource(TMapObject::Raster);
    src->AllocRaster(8, 8);
    src->SetPixel(1, 1, true);
    src->set_Color(0x00ABCD);
    editor->SetSrcObject(0, 0, 0);
    click(40, 50);
    click(90, 50);
    ASSERT_EQ(layer->get_Count(), 2);
    const TMapObject &copy = *layer->get_MapObject(1);
    EXPECT_EQ(copy.x(), 90);
    EXPECT_EQ(copy.y(), 50);
    EXPECT_EQ(copy.get_Color(), 0x00ABCDu);
    EXPECT_TRUE(copy.GetPixel(1, 1));
    EXPECT_EQ(events, (std::vector<int>{26, 26}));

    editor->SetSrcObject(0, 0, 7);
    EXPECT_EQ(editor->sourceObject(), nullptr);
    EXPECT_EQ(events.back(), 9);
}

TEST_F(TemplatesTest, LibraryMarksAreMappedByGuid)
{
    addLibraryMark(*source, "{A}");
    addLibraryMark(*source, "{B}");
    addLibraryMark(*document, "{B}");
    TMapObject *src = addSource(TMapObject::LibraryMark);
    src->set_MarkIndex(1);
    editor->SetSrcObject(0, 0, 0);
    click(10, 10);
    EXPECT_EQ(layer->get_MapObject(0)->markIndex(), 0) << "{B} is already in this document's library";
    src->set_MarkIndex(0);
    click(20, 20);
    ASSERT_EQ(document->mapMarks()->get_Count(), 2) << "{A} was copied into the library";
    EXPECT_EQ(document->mapMarks()->get_MapObject(1)->values()->GetValue(TMapObjects::Guid), "{A}");
    EXPECT_EQ(layer->get_MapObject(1)->markIndex(), 1);
    click(30, 30);
    EXPECT_EQ(document->mapMarks()->get_Count(), 2) << "and found there the next time";
}

TEST_F(TemplatesTest, SourceCommIsCopiedToTheClickAndCommLinesTakeItsLook)
{
    tab = 1;
    TMapComms *comms = addCommLayer();
    TMapCommLevels &srcLevels = *srcPage->commLevels();
    TMapComms *srcComms = srcLevels.get_Layer(srcLevels.Add());
    TMapComm *src = addComm(*srcComms, {{100, 100}, {200, 150}});
    src->set_Color(0x0000EE);
    src->set_Width(4);
    editor->SetSrcComm(0, 0, 0);
    editor->SetMode(6);
    click(10, 20);
    ASSERT_EQ(comms->get_Count(), 1);
    TMapComm *copy = comms->get_CommObject(0);
    int x = 0;
    int y = 0;
    copy->GetNodeCoord(0, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    copy->GetNodeCoord(1, x, y);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 70);
    EXPECT_EQ(events, (std::vector<int>{27, 10}));
    EXPECT_EQ(editor->pendingAction(), 6) << "the mode stays for more copies";

    editor->SetMode(10);
    editor->SetMode(25);
    TMapComm *line = editor->commLineInConstruction();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->get_NodesCount(), 0);
    EXPECT_EQ(line->get_Color(), 0x0000EEu);
    EXPECT_EQ(line->get_Width(), 4);
}

TEST_F(TemplatesTest, PictureBecomesARasterOfItsForeground)
{
    QTemporaryDir dir;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(2, 0, qRgb(255, 0, 0));
    const QString name = dir.filePath("p.bmp");
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string bytes = gdi::WriteBmp(image);
        file.write(bytes.data(), qint64(bytes.size()));
    }
    QString picked;
    MapEditorHost host;
    host.currentPage = [this] { return page; };
    host.editorEvent = [this](int code) { events.push_back(code); };
    host.choosePicture = [&picked] { return picked; };
    MapEditor pictures(host);
    pictures.SetMode(2);
    pictures.FormMouseDown(TMouseButton::mbLeft, leftDown(), 7, 8);
    EXPECT_EQ(layer->get_Count(), 0);
    EXPECT_EQ(pictures.pendingAction(), 2) << "a cancelled dialog leaves the mode waiting";
    picked = name;
    pictures.FormMouseDown(TMouseButton::mbLeft, leftDown(), 7, 8);
    ASSERT_EQ(layer->get_Count(), 1);
    const TMapObject &r = *layer->get_MapObject(0);
    EXPECT_EQ(r.width(), 3);
    EXPECT_EQ(r.height(), 2);
    EXPECT_EQ(r.x(), 7);
    EXPECT_TRUE(r.GetPixel(0, 0));
    EXPECT_FALSE(r.GetPixel(1, 0));
    EXPECT_TRUE(r.GetPixel(2, 0));
    EXPECT_FALSE(r.GetPixel(0, 1));
    EXPECT_EQ(events.back(), 2);
    EXPECT_EQ(pictures.pendingAction(), 0);
}

TEST_F(TemplatesTest, UnreadablePictureAddsNothingAndSaysSo)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("bad.bmp");
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BM\x10\0\0\0garbage", 14);
    }
    std::vector<std::string> messages;
    SetMessageSink([&messages](std::string_view t) { messages.emplace_back(t); });
    MapEditorHost host;
    host.currentPage = [this] { return page; };
    host.choosePicture = [&name] { return name; };
    MapEditor pictures(host);
    pictures.SetMode(2);
    pictures.FormMouseDown(TMouseButton::mbLeft, leftDown(), 7, 8);
    SetMessageSink({});
    EXPECT_EQ(layer->get_Count(), 0);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(pictures.pendingAction(), 0);
}

class RecordingPropertyView : public MapPropertyView {
public:
    void set_MapPage(TMapPage *page) override { calls.push_back(page ? "page" : "none"); }
    void set_MapObject(TMapObject *) override { calls.push_back("object"); }
    void set_CommLayer(TMapComms *) override { calls.push_back("comms"); }
    void set_MapComm(TMapComm *) override { calls.push_back("comm"); }
    std::vector<std::string> calls;
};

TEST_F(TemplatesTest, PropertyEditorLetsGoOfDeletedObjects)
{
    RecordingPropertyView view;
    editor->PropertyEditor = &view;
    TMapObject *square = addPolyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 0);
    click(50, 50);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"page", "object"}));
    EXPECT_TRUE(square->selected());
    editor->SetMode(22);
    click(-10, 50);
    click(110, 50);
    EXPECT_EQ(view.calls.back(), "page") << "the split deleted the object it showed";
    editor->PropertyEditor = nullptr;
}
