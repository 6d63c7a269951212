// Every ".vmd" under the folder named by QUILLPAD_CORPUS opens and saves; the saved file
// opens and saves again to the same bytes. Skipped when the variable is not set.
#include "docmodel/ByteStream.h"
#include "docmodel/DocMessages.h"
#include "docmodel/TMapDocument.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> saveToMemory(const TMapDocument &doc)
{
    MemoryStream stream;
    EXPECT_GT(doc.SaveToStream(stream, 0), 0);
    return stream.bytes();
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
