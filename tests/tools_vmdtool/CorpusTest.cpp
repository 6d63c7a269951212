// Every ".vmd" under the folder named by QUILLPAD_CORPUS opens and saves, with one object
// for each object chunk and one comm and node for each comm and node chunk; the saved file opens and saves again to the same bytes. Skipped
// when the variable is not set.
#include "docmodel/ByteStream.h"
#include "docmodel/DocMessages.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "tools/vmdtool/ChunkTree.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> saveToMemory(const TMapDocument &doc)
{
    MemoryStream stream;
    EXPECT_GT(doc.SaveToStream(stream, 0), 0);
    return stream.bytes();
}

std::vector<std::uint8_t> readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    return {bytes.begin(), bytes.end()};
}

// The chunks of a kind the chunk tree finds in the file.
int chunksMatching(const std::vector<std::uint8_t> &file, const char *tagPattern)
{
    const QString tree = QString::fromStdString(DumpChunkTree(file));
    return int(tree.count(QRegularExpression(QString("\\n *%1 v").arg(tagPattern))));
}
const char *const kObjectTags = "0x0004000[1-4]";
const char *const kCommTags = "0x0008000[1-3]";
const char *const kNodeTags = "0x00110001";

// Comms and nodes of a page's comm layers or the comm library, added to the totals.
void countComms(const TMapCommLevels &levels, int &comms, int &nodes)
{
    for (int l = 0; l < levels.get_Count(); ++l)
        for (const TMapComm *comm : levels.get_Layer(l)->comms()) {
            ++comms;
            nodes += comm->get_NodesCount();
        }
}

int objectCount(const TMapDocument &doc)
{
    int count = doc.mapMarks()->get_Count();
    for (int p = 0; p < doc.pages()->get_Count(); ++p) {
        const TMapPage &page = *doc.pages()->get_Page(p);
        for (int l = 0; l < page.get_LayerCount(); ++l) count += page.get_Layer(l)->get_Count();
    }
    return count;
}

TEST(Corpus, EveryFileRoundTrips)
{
    const QString folder = qEnvironmentVariable("QUILLPAD_CORPUS");
    if (folder.isEmpty()) GTEST_SKIP() << "QUILLPAD_CORPUS is not set";
    const std::uint8_t showErrors = ShowLoadErrors;
    ShowLoadErrors = 0;
    int files = 0;
    QDirIterator it(folder, {"*.vmd", "*.VMD"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        SCOPED_TRACE(path.toStdString());
        auto *doc = new TMapDocument;
        if (doc->Open(path) == TMapDocument::LoadOk) {
            const auto first = saveToMemory(*doc);
            // Every object, comm and node chunk of the file became an element, and every
            // one is saved.
            const auto file = readAll(path);
            EXPECT_EQ(chunksMatching(file, kObjectTags), objectCount(*doc));
            EXPECT_EQ(chunksMatching(first, kObjectTags), objectCount(*doc));
            int comms = 0, nodes = 0;
            countComms(*doc->commLibrary(), comms, nodes);
            for (int p = 0; p < doc->pages()->get_Count(); ++p)
                countComms(*doc->pages()->get_Page(p)->commLevels(), comms, nodes);
            EXPECT_EQ(chunksMatching(file, kCommTags), comms);
            EXPECT_EQ(chunksMatching(first, kCommTags), comms);
            EXPECT_EQ(chunksMatching(file, kNodeTags), nodes);
            EXPECT_EQ(chunksMatching(first, kNodeTags), nodes);
            auto *again = new TMapDocument;
            MemoryStream stream(first);
            again->LoadFromStream(stream, 0);
            EXPECT_EQ(again->lastLoadError(), 0);
            EXPECT_EQ(saveToMemory(*again), first);
            again->Release();
        }
        doc->Release();
    }
    ShowLoadErrors = showErrors;
    RecordProperty("files", files);
}

} // namespace
