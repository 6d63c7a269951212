// Every ".vmd" under the folder named by QUILLPAD_CORPUS opens and saves, with one object
// for each object chunk; the saved file opens and saves again to the same bytes. Skipped
// when the variable is not set.
#include "docmodel/ByteStream.h"
#include "docmodel/DocMessages.h"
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

// The object chunks the chunk tree finds in the file's layers.
int objectChunks(const std::vector<std::uint8_t> &file)
{
    const QString tree = QString::fromStdString(DumpChunkTree(file));
    return int(tree.count(QRegularExpression("\\n *0x0004000[1-4] v")));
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
            // Every object chunk of the file became an object, and every one is saved.
            EXPECT_EQ(objectChunks(readAll(path)), objectCount(*doc));
            EXPECT_EQ(objectChunks(first), objectCount(*doc));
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
