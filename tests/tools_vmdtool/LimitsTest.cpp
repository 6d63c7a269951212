// vmdtool opens a large layer where threads or memory are scarce (LimitedRun.h) and writes
// the same document as it does without limits.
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

} // namespace

TEST(VmdToolLimits, ALargeLayerRoundtripsWhereThreadsOrMemoryAreScarce)
{
    QTemporaryDir dir;
    // The program may run as a user of its own, which must read and write here.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    const QString layer = dir.filePath("layer.vmd");
    ASSERT_TRUE(saveLargeLayer(layer, 100'000));
    ASSERT_TRUE(QFile::setPermissions(layer, QFileDevice::Permissions(0x6644)));

    const limitedrun::Outcome plain =
        limitedrun::run(VMDTOOL_PATH, {"roundtrip", layer, dir.filePath("plain.vmd")}, dir.path(), {});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.constData();
    const QByteArray expected = contents(dir.filePath("plain.vmd"));
    ASSERT_FALSE(expected.isEmpty());

    int n = 0;
    for (const limitedrun::NamedLimit &limit : limitedrun::scarceLimits(size_t(600) << 20)) {
        SCOPED_TRACE(limit.name);
        const QString out = dir.filePath(QStringLiteral("out%1.vmd").arg(++n));
        const limitedrun::Outcome run =
            limitedrun::run(VMDTOOL_PATH, {"roundtrip", layer, out}, dir.path(), limit.limit, QP_REFUSE_THREADS_LIB);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_TRUE(contents(out) == expected) << "a different document";
    }
}
