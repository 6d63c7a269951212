// Child processes whose address space may grow only so far past this process's, for tests of
// what a program does when its address space runs out; and a test that runs its own body again
// in such a child of the test program.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace addressspace {

// This process's address space in bytes (what an address-space limit counts).
inline qint64 inUse()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    return statm.readLine().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

// `process`, when started, runs with an address space of at most this process's and
// `headroom` bytes more (a child under the sanitizers starts with as large a reservation).
inline void cap(QProcess &process, qint64 headroom)
{
    const rlim_t limit = rlim_t(inUse() + headroom);
    process.setChildProcessModifier([limit] {
        const struct rlimit capped = {limit, limit};
        setrlimit(RLIMIT_AS, &capped);
    });
}

constexpr const char *kChildMark = "QP_TEST_UNDER_ADDRESS_SPACE_CAP";

// True in the child that runOnlyThisTestCapped started.
inline bool inCappedChild() { return qEnvironmentVariableIsSet(kChildMark); }

// Runs the current test alone again in a child of the test program under cap(headroom);
// the test's body tells the two by inCappedChild(). Expects the child's test to have run and passed.
// The program is started by the name it was started with, not /proc/self/exe: under valgrind
// that is valgrind's own tool, and the capped child runs natively there.
inline void runThisTestCapped(qint64 headroom)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    cap(child, headroom);
    child.start(QString::fromLocal8Bit(program_invocation_name),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                            QString::fromUtf8(test->name()))});
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace addressspace
