#include "platform/files/AtomicFileWriter.h"

#include "tests/support/FailingDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

QByteArray bytesOf(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char(seed + i * 7 + (i >> 9));
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// While it lives, new files have names from the start, as on a file system that offers no
// unnamed ones.
class NamedNewFilesOnly {
public:
    NamedNewFilesOnly() { files::setUnnamedNewFiles(false); }
    ~NamedNewFilesOnly() { files::setUnnamedNewFiles(true); }
    NamedNewFilesOnly(const NamedNewFilesOnly &) = delete;
    NamedNewFilesOnly &operator=(const NamedNewFilesOnly &) = delete;
};

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class AtomicFileWriterTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir_.filePath(QString::fromUtf8(name)); }
    // What the folder holds besides the files the test made: a writer leaves nothing.
    QStringList entries() const { return entriesOf(dir_.path()); }
    QTemporaryDir dir_;
};

TEST_F(AtomicFileWriterTest, AFullDiskAtAnyByteLeavesTheOldFileWholeAndSaysWhy)
{
    const QString target = path("doc.vmd");
    const QByteArray old = bytesOf(9000, 'o');
    int cases = 0;
    for (const qsizetype size : {qsizetype(1), qsizetype(100), qsizetype(4096), qsizetype(5000),
                                 qsizetype(16384), qsizetype(20000), qsizetype(1536 * 1024 + 77)}) {
        const QByteArray fresh = bytesOf(size, 'n');
        for (const std::int64_t limit : FailingDisk::limitsBelow(size)) {
            SCOPED_TRACE(testing::Message() << size << " bytes, disk full after " << limit);
            writePlain(target, old);
            QString error;
            bool saved;
            {
                FailingDisk disk(limit);
                saved = files::writeFileAtomically(target, fresh, &error);
            }
            EXPECT_FALSE(saved);
            EXPECT_EQ(error, QStringLiteral("файл больше, чем позволено записать"));
            EXPECT_EQ(readAll(target), old);
            EXPECT_EQ(entries(), QStringList{QStringLiteral("doc.vmd")});
            ++cases;
        }
        // The same disk with room for exactly the new file takes it.
        writePlain(target, old);
        {
            FailingDisk disk(size);
            EXPECT_TRUE(files::writeFileAtomically(target, fresh));
        }
        EXPECT_EQ(readAll(target), fresh);
    }
    EXPECT_EQ(cases, 1 + 4 + 4 + 7 + 7 + 11 + 11);
}

TEST_F(AtomicFileWriterTest, AFileSavedOverKeepsItsModeAndANewFileFollowsTheUmask)
{
    for (const mode_t mode : {mode_t(0640), mode_t(0600), mode_t(0755), mode_t(0604)}) {
        const QString target = path("kept.js");
        writePlain(target, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
        ASSERT_TRUE(files::writeFileAtomically(target, "new"));
        EXPECT_EQ(modeOf(target), mode) << std::oct << mode;
        EXPECT_EQ(readAll(target), "new");
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(files::writeFileAtomically(path("fresh.vmd"), "x"));
    EXPECT_EQ(modeOf(path("fresh.vmd")), 0666 & ~mask);
    // A private file is private whatever the file it replaces allowed.
    writePlain(path("registry.ini"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("registry.ini")).constData(), 0664), 0);
    ASSERT_TRUE(files::writeFileAtomically(path("registry.ini"), "x", nullptr, files::FileMode::privateToUser()));
    EXPECT_EQ(modeOf(path("registry.ini")), mode_t(0600));
}

TEST_F(AtomicFileWriterTest, AReadOnlyFileOrFolderIsRefusedAndLeftAsItWas)
{
    // Even for a process that may write anything: the modes say nobody writes there.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("shut")));
    const struct {
        const char *target;
        mode_t fileMode;
        mode_t folderMode; // of the folder "shut"
        QString reason;
    } cases[] = {
        {"locked.vmd", 0444, 0755, QStringLiteral("файл только для чтения")},
        {"shut/open.vmd", 0644, 0555, QStringLiteral("папка только для чтения")},
        {"shut/locked.vmd", 0444, 0555, QStringLiteral("файл только для чтения")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        const QString target = path(c.target);
        writePlain(target, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.fileMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path("shut")).constData(), c.folderMode), 0);
        QString error;
        EXPECT_FALSE(files::writeFileAtomically(target, "new", &error));
        EXPECT_EQ(error, c.reason);
        // A new file in the folder is refused as well.
        EXPECT_EQ(files::writeFileAtomically(path("shut/new.vmd"), "new"), c.folderMode != 0555);
        ASSERT_EQ(::chmod(QFile::encodeName(path("shut")).constData(), 0755), 0);
        EXPECT_EQ(readAll(target), "old");
        EXPECT_EQ(modeOf(target), c.fileMode);
        ASSERT_TRUE(QFile::remove(target));
        QFile::remove(path("shut/new.vmd"));
        EXPECT_EQ(entries(), QStringList{QStringLiteral("shut")});
        EXPECT_TRUE(QDir(path("shut")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
}

TEST_F(AtomicFileWriterTest, PlacesThatTakeNoFileSayWhy)
{
    writePlain(path("plain"), "p");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
    const struct {
        QString target;
        QString reason;
    } cases[] = {
        {path("missing/doc.vmd"), QStringLiteral("папка не существует")},
        {path("plain/doc.vmd"), QStringLiteral("папка не существует")},
        {path("folder"), QStringLiteral("это папка, а не файл")},
        {path("fifo"), QStringLiteral("это не обычный файл")}, // never opened, so never blocks
        {QStringLiteral("/proc/doc.vmd"), QString()},           // a folder that takes no files
        {QString(), QStringLiteral("папка не существует")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        QString error;
        EXPECT_FALSE(files::writeFileAtomically(c.target, "new", &error));
        EXPECT_FALSE(error.isEmpty());
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(error, c.reason);
        }
    }
    EXPECT_EQ(readAll(path("plain")), "p");
    EXPECT_EQ(entries(), (QStringList{"fifo", "folder", "plain"}));
}

TEST_F(AtomicFileWriterTest, ASymbolicLinkIsWrittenThroughAndStaysALink)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("real")));
    writePlain(path("real/doc.vmd"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("real/doc.vmd")).constData(), 0640), 0);
    // A relative link to a relative link: each is read from the folder it stands in.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/doc.vmd"), path("hop.vmd")));
    ASSERT_EQ(::symlink("hop.vmd", QFile::encodeName(path("doc.vmd")).constData()), 0);
    ASSERT_TRUE(files::writeFileAtomically(path("doc.vmd"), "new"));
    EXPECT_TRUE(QFileInfo(path("doc.vmd")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("hop.vmd")).isSymLink());
    EXPECT_EQ(readAll(path("real/doc.vmd")), "new");
    EXPECT_EQ(modeOf(path("real/doc.vmd")), mode_t(0640));
    EXPECT_EQ(QDir(path("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"doc.vmd"});

    // A link to a file not there yet makes that file; a loop of links is refused.
    ASSERT_EQ(::symlink("real/later.vmd", QFile::encodeName(path("later.vmd")).constData()), 0);
    ASSERT_TRUE(files::writeFileAtomically(path("later.vmd"), "later"));
    EXPECT_TRUE(QFileInfo(path("later.vmd")).isSymLink());
    EXPECT_EQ(readAll(path("real/later.vmd")), "later");
    ASSERT_EQ(::symlink("loop-b", QFile::encodeName(path("loop-a")).constData()), 0);
    ASSERT_EQ(::symlink("loop-a", QFile::encodeName(path("loop-b")).constData()), 0);
    QString error;
    EXPECT_FALSE(files::writeFileAtomically(path("loop-a"), "x", &error));
    EXPECT_EQ(error, QStringLiteral("символические ссылки образуют петлю"));
}

TEST_F(AtomicFileWriterTest, FilesThatGoWhileTheWriterIsOpen)
{
    // The target removed meanwhile: the new file takes its place, complete.
    writePlain(path("doc.vmd"), "old");
    {
        files::AtomicFileWriter writer(path("doc.vmd"));
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.write("new", 3));
        ASSERT_TRUE(QFile::remove(path("doc.vmd")));
        EXPECT_TRUE(writer.commit());
    }
    EXPECT_EQ(readAll(path("doc.vmd")), "new");

    // The target replaced by a link meanwhile: the new file takes the link's place, complete,
    // and the file the link points to is not touched.
    writePlain(path("elsewhere.vmd"), "elsewhere");
    {
        files::AtomicFileWriter writer(path("doc.vmd"));
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.write("linked", 6));
        ASSERT_TRUE(QFile::remove(path("doc.vmd")));
        ASSERT_TRUE(QFile::link(path("elsewhere.vmd"), path("doc.vmd")));
        EXPECT_TRUE(writer.commit());
    }
    EXPECT_FALSE(QFileInfo(path("doc.vmd")).isSymLink());
    EXPECT_EQ(readAll(path("doc.vmd")), "linked");
    EXPECT_EQ(readAll(path("elsewhere.vmd")), "elsewhere");
    ASSERT_TRUE(QFile::remove(path("elsewhere.vmd")));
    writePlain(path("doc.vmd"), "new");

    // The writer's own new file removed meanwhile (a file system that gives it a name from
    // the start): nothing replaces the target.
    {
        const NamedNewFilesOnly named;
        files::AtomicFileWriter writer(path("doc.vmd"));
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.write("newer", 5));
        for (const QString &name : entries()) {
            if (name != u"doc.vmd") {
                ASSERT_TRUE(QFile::remove(dir_.filePath(name)));
            }
        }
        EXPECT_FALSE(writer.commit());
        EXPECT_EQ(writer.errorString(), QStringLiteral("записанный файл пропал до замены"));
    }
    EXPECT_EQ(readAll(path("doc.vmd")), "new");

    // A writer dropped without commit, or committed twice, changes nothing more.
    {
        files::AtomicFileWriter writer(path("doc.vmd"));
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.write("dropped", 7));
    }
    EXPECT_EQ(readAll(path("doc.vmd")), "new");
    files::AtomicFileWriter twice(path("doc.vmd"));
    ASSERT_TRUE(twice.open());
    EXPECT_TRUE(twice.commit());
    EXPECT_FALSE(twice.commit());
    EXPECT_FALSE(twice.write("x", 1));
    EXPECT_EQ(readAll(path("doc.vmd")), "");
    EXPECT_EQ(entries(), QStringList{"doc.vmd"});
}

// A save in a process of its own (SaveUntilKilled), stopped with `written` bytes of its new
// file written.
class StoppedSave {
public:
    StoppedSave(const QString &target, qsizetype written, bool unnamed)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // Whatever this test was started with, the save gets the signals' default actions.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t chosen;
        sigemptyset(&chosen);
        posix_spawnattr_setsigmask(&attributes, &chosen);
        sigaddset(&chosen, SIGTERM);
        sigaddset(&chosen, SIGINT);
        posix_spawnattr_setsigdefault(&attributes, &chosen);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        QByteArray program(SAVE_UNTIL_KILLED), path = QFile::encodeName(target),
            count = QByteArray::number(written), kind(unnamed ? "unnamed" : "named");
        char *argv[] = {program.data(), path.data(), count.data(), kind.data(), nullptr};
        const int spawned = ::posix_spawn(&pid_, program.constData(), &actions, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) pid_ = -1;
        QByteArray said;
        char piece[16];
        for (ssize_t n; spawned == 0 && said.size() < 6 && (n = ::read(out[0], piece, sizeof piece)) > 0;)
            said.append(piece, n);
        ::close(out[0]);
        EXPECT_EQ(said, "ready\n");
    }
    ~StoppedSave()
    {
        if (pid_ > 0) end(SIGKILL);
    }
    StoppedSave(const StoppedSave &) = delete;
    StoppedSave &operator=(const StoppedSave &) = delete;

    // Ends the save with `signal`; true when that signal ended it.
    bool end(int signal)
    {
        if (pid_ <= 0) return false;
        ::kill(pid_, signal);
        int status = 0;
        const bool waited = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return waited && WIFSIGNALED(status) && WTERMSIG(status) == signal;
    }

private:
    pid_t pid_ = -1;
};

// A folder for the tests on a file system of the kind: the first of `candidates` that is one.
QString folderOnFileSystem(long magic, const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        struct statfs st;
        if (::statfs(QFile::encodeName(candidate).constData(), &st) == 0 && long(st.f_type) == magic) return candidate;
    }
    return {};
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

bool isTemporaryOf(const QString &name, const QString &target)
{
    return name.size() == target.size() + 11 && name.startsWith(u'.' + target + u'.') && name.endsWith(u'~');
}

TEST(AKilledSave, LeavesOnlyTheTargetWholeOnTmpfsAndOnTheRootDisk)
{
    const struct {
        const char *kind;
        long magic;
        QString folder;
    } places[] = {
        {"tmpfs", 0x01021994, folderOnFileSystem(0x01021994, {QStringLiteral("/dev/shm"), QDir::tempPath()})},
        {"ext4", 0xEF53, folderOnFileSystem(0xEF53, {QDir::tempPath(), QDir::currentPath()})},
    };
    // Where the file system offers unnamed files the save has nothing to leave; where it does
    // not, SIGTERM and SIGINT remove the named one, and only SIGKILL can leave it behind, for
    // the next save of the target to remove.
    const struct {
        int signal;
        bool unnamed;
        qsizetype written;
    } cases[] = {
        {SIGKILL, true, 0},      {SIGKILL, true, 300000}, {SIGTERM, true, 300000}, {SIGINT, true, 1},
        {SIGKILL, false, 300000}, {SIGTERM, false, 300000}, {SIGTERM, false, 0},    {SIGINT, false, 4096},
    };
    const QByteArray old = bytesOf(9000, 'o');
    int places_tried = 0;
    for (const auto &place : places) {
        if (place.folder.isEmpty()) {
            std::cout << "no " << place.kind << " folder here\n";
            continue;
        }
        ++places_tried;
        QTemporaryDir dir(place.folder + QStringLiteral("/killed-save-XXXXXX"));
        ASSERT_TRUE(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("doc.vmd"));
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << place.kind << ", signal " << c.signal << ", "
                                            << (c.unnamed ? "unnamed" : "named") << ", " << c.written << " bytes");
            writePlain(target, old);
            StoppedSave save(target, c.written, c.unnamed);
            const QStringList whileWriting = entriesOf(dir.path());
            if (c.unnamed) {
                EXPECT_EQ(whileWriting, QStringList{"doc.vmd"});
            } else {
                ASSERT_EQ(whileWriting.size(), 2);
                EXPECT_TRUE(isTemporaryOf(whileWriting[0], QStringLiteral("doc.vmd"))) << whileWriting[0].toStdString();
            }
            EXPECT_TRUE(save.end(c.signal));
            EXPECT_EQ(readAll(target), old);
            const bool leftOne = c.signal == SIGKILL && !c.unnamed;
            EXPECT_EQ(entriesOf(dir.path()).size(), leftOne ? 2 : 1);
            ASSERT_TRUE(files::writeFileAtomically(target, "next"));
            EXPECT_EQ(readAll(target), "next");
            EXPECT_EQ(entriesOf(dir.path()), QStringList{"doc.vmd"});
        }
    }
    EXPECT_GE(places_tried, 1);
}

TEST_F(AtomicFileWriterTest, ASaveRemovesWhatKilledSavesOfItsTargetLeftAndNothingElse)
{
    const QString target = path("doc.vmd");
    writePlain(target, "old");
    // Left by killed saves of doc.vmd, also with the fewer digits earlier versions wrote.
    const QStringList left = {".doc.vmd.0badf00d~", ".doc.vmd.1a2b~", ".doc.vmd.00000000~"};
    // Like them but not theirs.
    const QStringList others = {".doc.vmd.0badf00d~x", ".doc.vmd.123456789~", ".doc.vmd.~", ".doc.vmd.zzzzzzzz~",
                                ".other.vmd.0badf00d~", "doc.vmd.0badf00d~", ".doc.vmd.0badf00d", ".doc.vmd.00000001~",
                                ".doc.vmd.00000002~"};
    for (const QString &name : left + others.mid(0, others.size() - 2)) writePlain(path(name.toUtf8().constData()), "left");
    ASSERT_EQ(::symlink("doc.vmd", QFile::encodeName(path(".doc.vmd.00000001~")).constData()), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral(".doc.vmd.00000002~")));

    // Two saves still running, one in this process and one in another, each with its new
    // file named.
    std::optional<files::AtomicFileWriter> running;
    std::optional<StoppedSave> elsewhere;
    QStringList runningTemporaries;
    {
        const QStringList before = entries();
        const NamedNewFilesOnly named;
        running.emplace(target);
        ASSERT_TRUE(running->open());
        ASSERT_TRUE(running->write("running", 7));
        elsewhere.emplace(target, 5000, false);
        for (const QString &name : entries())
            if (!before.contains(name)) runningTemporaries << name;
        ASSERT_EQ(runningTemporaries.size(), 2);
    }
    ASSERT_TRUE(files::writeFileAtomically(target, "saved"));
    EXPECT_EQ(readAll(target), "saved");
    QStringList expected = others + runningTemporaries + QStringList{"doc.vmd"};
    expected.sort();
    EXPECT_EQ(sorted(entries()), expected);
    for (const QString &name : others.mid(0, others.size() - 2)) EXPECT_EQ(readAll(path(name.toUtf8().constData())), "left");

    // The running save ends as it would have; the killed one leaves its file to the next save.
    EXPECT_TRUE(running->commit());
    EXPECT_EQ(readAll(target), "running");
    EXPECT_TRUE(elsewhere->end(SIGKILL));
    ASSERT_TRUE(files::writeFileAtomically(target, "last"));
    expected = others + QStringList{"doc.vmd"};
    expected.sort();
    EXPECT_EQ(sorted(entries()), expected);
}

} // namespace
