// Saving a document on a disk that fills up, over a read-only file, through a symbolic link:
// the save says it failed and why, and the old file is left byte for byte as it was.
#include "docmodel/BlockStream.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TObjectParam.h"
#include "tests/support/FailingDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

struct DocumentRelease {
    void operator()(TMapDocument *d) const { d->Release(); }
};
using Document = std::unique_ptr<TMapDocument, DocumentRelease>;

// A document whose file takes about `bytes` bytes, its name filled to that length.
Document documentOfAbout(std::int64_t bytes, char fill)
{
    Document doc(new TMapDocument);
    doc->values()->SetValue(TMapDocument::MapName, std::string(size_t(bytes), fill));
    return doc;
}

QByteArray fileBytes(const TMapDocument &doc)
{
    BlockStream memory;
    EXPECT_GT(doc.SaveToStream(memory, 0), 0);
    QByteArray bytes(qsizetype(memory.size()), Qt::Uninitialized);
    memory.seek(0);
    EXPECT_EQ(memory.read(bytes.data(), bytes.size()), bytes.size());
    return bytes;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class DocumentSave : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QStringList entries() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir dir_;
};

TEST_F(DocumentSave, ADiskThatFillsUpAtAnyByteLeavesTheOldDocumentAsItWas)
{
    const QString target = path("map.vmd");
    const Document old = documentOfAbout(3000, 'o');
    ASSERT_EQ(old->SaveToFile(target), TMapDocument::SaveOk);
    const QByteArray oldBytes = contentOf(target);
    int cases = 0;
    // Under a block, a block and a half, just under the 16 KiB buffer and over it, and large.
    for (const std::int64_t about : {std::int64_t(0), std::int64_t(6000), std::int64_t(16000),
                                     std::int64_t(40000), std::int64_t(3 << 20)}) {
        const Document fresh = documentOfAbout(about, 'n');
        const QByteArray freshBytes = fileBytes(*fresh);
        for (const std::int64_t limit : FailingDisk::limitsBelow(freshBytes.size())) {
            SCOPED_TRACE(testing::Message() << freshBytes.size() << " bytes, disk full after " << limit);
            QString reason;
            int result;
            {
                FailingDisk disk(limit);
                result = fresh->SaveToFile(target, &reason);
            }
            EXPECT_EQ(result, TMapDocument::SaveWriteFailed);
            EXPECT_EQ(reason, QStringLiteral("файл больше, чем позволено записать"));
            EXPECT_EQ(contentOf(target), oldBytes);
            EXPECT_EQ(entries(), QStringList{"map.vmd"});
            ++cases;
        }
        {
            FailingDisk disk(freshBytes.size()); // room for the whole file and no more
            EXPECT_EQ(fresh->SaveToFile(target), TMapDocument::SaveOk);
        }
        EXPECT_EQ(contentOf(target), freshBytes);
        ASSERT_EQ(old->SaveToFile(target), TMapDocument::SaveOk);
    }
    EXPECT_GE(cases, 40);
    std::printf("%d failing saves tried\n", cases);
}

TEST_F(DocumentSave, TheFileSavedOverKeepsItsModeAndALinkStaysALink)
{
    const Document doc = documentOfAbout(100, 'd');
    const QString target = path("map.vmd");
    ASSERT_EQ(doc->SaveToFile(target), TMapDocument::SaveOk);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(target, path("link.vmd")));
    const Document other = documentOfAbout(200, 'e');
    ASSERT_EQ(other->SaveToFile(path("link.vmd")), TMapDocument::SaveOk);
    EXPECT_TRUE(QFileInfo(path("link.vmd")).isSymLink());
    EXPECT_EQ(contentOf(target), fileBytes(*other));
    EXPECT_EQ(modeOf(target), mode_t(0640));

    // A read-only document is not saved over, and says why.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    QString reason;
    EXPECT_EQ(doc->SaveToFile(path("link.vmd"), &reason), TMapDocument::SaveCannotCreate);
    EXPECT_EQ(reason, QStringLiteral("файл только для чтения"));
    EXPECT_EQ(contentOf(target), fileBytes(*other));
    EXPECT_EQ(modeOf(target), mode_t(0444));
    EXPECT_EQ(entries(), (QStringList{"link.vmd", "map.vmd"}));
}

} // namespace
