// Blobs: streams filled from files, their loopback URLs, what AddFromFile refuses at once,
// and the lifetime of a blob that a script still holds after its collection let it go.
#include "ScriptCall.h"
#include "ScriptDataSupport.h"

#include "docmodel/TMapBlobs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class Blobs : public ::testing::Test {
protected:
    // A file of `bytes`, named as cp1251 text for the script members.
    std::string file(const char *name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return cp1251::fromQString(f.fileName());
    }
    QTemporaryDir dir;
};

TEST_F(Blobs, AddFromFileGivesLoopbackUrls)
{
    Owned<TMapBlobCollection> blobs(new TMapBlobCollection);
    EXPECT_EQ(Call(blobs.p, "Add", kMethod, {}).result.lVal, 0);
    EXPECT_EQ(Call(blobs.p, "Add", kMethod, {}).result.lVal, 1);
    Call second(blobs.p, "Items", kGet, {I4(1)});
    IDispatch *blob = second.result.pdispVal;
    const std::string picture = file("картинка.png", QByteArray("\x89PNG\0\1", 6));
    EXPECT_EQ(Call(blob, "AddFromFile", kMethod, {Text(picture.c_str())}).text(), "http://127.0.0.1:7781/blob?1&0");
    EXPECT_EQ(Call(blob, "AddFromFile", kMethod, {Text(file("b", "xyz").c_str())}).text(), "http://127.0.0.1:7781/blob?1&1");
    const TMapBlobData &data = *blobs->get_Items(1);
    ASSERT_EQ(data.get_Count(), 2);
    EXPECT_EQ(data.get_Stream(0)->bytes(), (Bytes{0x89, 'P', 'N', 'G', 0, 1}));

    // A file that cannot be read appends nothing.
    EXPECT_EQ(Call(blob, "AddFromFile", kMethod, {Text(cp1251::fromQString(dir.filePath("missing")).c_str())}).text(), "");
    EXPECT_EQ(Call(blob, "AddFromFile", kMethod, {Text(cp1251::fromQString(dir.path()).c_str())}).text(), "");
    EXPECT_EQ(data.get_Count(), 2);
    EXPECT_EQ(Call(blob, "AddFromFile", kMethod, {I4(1)}).hr, DISP_E_TYPEMISMATCH);

    EXPECT_EQ(Call(blob, "Clear", kMethod, {}).result.vt, VT_NULL);
    EXPECT_EQ(data.get_Count(), 0);
    EXPECT_EQ(Call(blobs.p, "Items", kGet, {I4(2)}).result.vt, VT_NULL);
    blobs->Clear(); // lets the blobs go, and with them their references on the collection
}

TEST_F(Blobs, AddFromFileRefusesWhatIsNotARegularFileOfAtMostTheCapAtOnce)
{
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString tooLarge = dir.filePath("large");
    const QString atCap = dir.filePath("at-cap");
    for (const auto &[name, size] : {std::pair{tooLarge, kMaxBlobFileBytes + 1}, std::pair{atCap, kMaxBlobFileBytes}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(size))); // sparse: no disk is spent
    }
    const struct {
        QString file;
        const char *reason;
    } refused[] = {
        {fifo, "это не обычный файл (канал, устройство или сокет)"}, // no writer: opening it would wait for one
        {"/dev/zero", "это не обычный файл (канал, устройство или сокет)"}, // reading it would never end
        {tooLarge, "он больше 64 МБ"},
    };
    Owned<TMapBlobCollection> blobs(new TMapBlobCollection);
    blobs->Add();
    IDispatch *blob = blobs->get_Items(0);
    for (const auto &c : refused) {
        QElapsedTimer clock;
        clock.start();
        Call call(blob, "AddFromFile", kMethod, {Text(cp1251::fromQString(c.file).c_str())});
        EXPECT_LT(clock.elapsed(), 1000) << c.file.toStdString();
        EXPECT_EQ(call.hr, DISP_E_EXCEPTION) << c.file.toStdString();
        EXPECT_EQ(call.error(), cp1251::fromUtf8("Файл «") + cp1251::fromQString(c.file) +
                                    cp1251::fromUtf8("» не добавлен: ") + cp1251::fromUtf8(c.reason));
        EXPECT_EQ(blobs->get_Items(0)->get_Count(), 0) << c.file.toStdString();
    }
    // The cap itself is taken, every byte of it.
    EXPECT_EQ(Call(blob, "AddFromFile", kMethod, {Text(cp1251::fromQString(atCap).c_str())}).text(),
              "http://127.0.0.1:7781/blob?0&0");
    EXPECT_EQ(blobs->get_Items(0)->get_Stream(0)->bytes().size(), kMaxBlobFileBytes);
    blobs->Clear();
}

TEST_F(Blobs, ABlobHeldByAScriptOutlivesClear)
{
    auto *blobs = new TMapBlobCollection;
    blobs->Add();
    TMapBlobData *held = blobs->get_Items(0);
    held->AddRef(); // the script's reference
    blobs->Clear();
    EXPECT_EQ(blobs->get_Count(), 0);
    EXPECT_EQ(Call(held, "AddFromFile", kMethod, {Text(file("a", "1").c_str())}).text(), "http://127.0.0.1:7781/blob?-1&0");

    // The blob keeps the collection alive after its owner let it go.
    blobs->Release();
    EXPECT_EQ(held->StreamUrl(0), "http://127.0.0.1:7781/blob?-1&0");
    held->Release(); // frees both
}

} // namespace
