// Runs the qpscript program on files written into a temporary folder, as the tests of the
// runner and of the document surface do.
#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

struct Outcome {
    int exitCode;
    QString out;
    QString err;
};

class QpScriptRunner : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // `prepare` sets the process up before it starts (its environment, its limits).
    Outcome run(const QStringList &args, const std::function<void(QProcess &)> &prepare = {})
    {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        if (prepare) prepare(process);
        process.start(QStringLiteral(QPSCRIPT_PATH), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir dir;
};
