// A script opens a large layer with Document.Open where threads or memory are scarce
// (LimitedRun.h): the open succeeds and gives the same document as without limits.
#include "tests/support/LargeLayer.h"
#include "tests/support/LimitedRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the layer inside try, says what came of it and leaves the document to --save.
constexpr const char *kOpenScript = R"(try {
    var result = Document.Open("layer.vmd");
    WScript.Echo(result, Document.Pages.Page(0).Map.Layer(0).Count);
} catch (e) {
    WScript.Echo("error", e.number);
}
)";

} // namespace

TEST(QpScriptLimits, DocumentOpenOfALargeLayerWorksWhereThreadsOrMemoryAreScarce)
{
    QTemporaryDir dir;
    // The program may run as a user of its own, which must read and write here.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    ASSERT_TRUE(saveLargeLayer(dir.filePath("layer.vmd"), 100'000));
    QFile script(dir.filePath("open.js"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(kOpenScript);
    script.close();
    for (const char *name : {"layer.vmd", "open.js"})
        ASSERT_TRUE(QFile::setPermissions(dir.filePath(name), QFileDevice::Permissions(0x6644)));

    const auto open = [&](const QString &saved, limitedrun::Limit limit) {
        return limitedrun::run(QPSCRIPT_PATH, {"--document", "-", "--save", saved, "open.js"}, dir.path(), limit,
                               QP_REFUSE_THREADS_LIB);
    };
    const limitedrun::Outcome plain = open("plain.vmd", {});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.constData();
    ASSERT_EQ(plain.out, "0 100000\n");
    const QByteArray expected = contents(dir.filePath("plain.vmd"));

    int n = 0;
    for (const limitedrun::NamedLimit &limit : limitedrun::scarceLimits(size_t(600) << 20)) {
        SCOPED_TRACE(limit.name);
        const QString saved = QStringLiteral("out%1.vmd").arg(++n);
        const limitedrun::Outcome run = open(saved, limit.limit);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(run.out, plain.out) << run.err.constData();
        EXPECT_TRUE(contents(dir.filePath(saved)) == expected) << "a different document";
    }
}
