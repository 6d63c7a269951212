/*
 * Drives a registry that keeps its keys and values in a text file, and judges it from three sides:
 * the instance that made a change, a second instance on the same path, and the raw bytes and modes
 * on disk. Each fixture test starts in an empty temporary folder, so no keys carry over from one
 * test to the next. Within a test the file is the shared state, joined by changes that could not
 * be written, which outlive the instance that made them. The location test uses no fixture and
 * changes the process environment instead, which it puts back at its end.
 */
#include "platform/registry/Registry.h"

#include "platform/text/Cp1251.h"
#include "tests/support/FailingDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using registry::Hive;
using registry::Registry;

namespace {

// The order of the members matters: reg is initialised through path(), which asks dir for its
// folder, so dir has to be declared first. It is then also destroyed last, after reg is gone.
class RegistryTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Neither cfg nor KivQuillpad exists when a test starts, so the first successful write has to
    // create both.
    QString path() const { return dir.filePath("cfg/KivQuillpad/registry.ini"); }
    Registry reg{path()};

    // A file that cannot be opened gives the same empty array as an empty one, so compare the
    // result only where the file is known to exist.
    QByteArray fileText() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns void because ASSERT_TRUE needs it. A failed open leaves only this helper, and the
    // calling test runs on. The QFile closes on return, which flushes the text before the registry
    // reads it.
    void writeFileText(const QByteArray &text) const
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

// Keeps the nine permission bits and drops the file type. A failed stat gives 0, which matches
// neither 0600 nor 0700, so a missing file fails the comparison.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace

TEST_F(RegistryTest, KeyTreeCreateEnumerateDelete)
{
    EXPECT_FALSE(reg.keyExists(Hive::ClassesRoot, "CLSID"));
    // One call creates the whole chain: CLSID and {B} come into being as parents of ProgID.
    ASSERT_TRUE(reg.createKey(Hive::ClassesRoot, "CLSID\\{B}\\ProgID"));
    // Lower case on purpose: by bytes 'B' (0x42) sorts before 'a' (0x61), so only an order that
    // ignores case puts {a} first.
    ASSERT_TRUE(reg.createKey(Hive::ClassesRoot, "CLSID\\{a}\\Control"));
    ASSERT_TRUE(reg.createKey(Hive::ClassesRoot, "CLSID\\{B}x"));
    EXPECT_TRUE(reg.keyExists(Hive::ClassesRoot, "CLSID\\{B}"));
    // One backslash at either end of a path is ignored.
    EXPECT_TRUE(reg.keyExists(Hive::ClassesRoot, "\\CLSID\\{B}\\"));
    // The hives are separate trees.
    EXPECT_FALSE(reg.keyExists(Hive::CurrentUser, "CLSID"));

    // Case-insensitive order, names as created.
    EXPECT_EQ(reg.subKeyNames(Hive::ClassesRoot, "CLSID"),
              (std::vector<std::string>{"{a}", "{B}", "{B}x"}));
    EXPECT_TRUE(reg.subKeyNames(Hive::ClassesRoot, "missing").empty());

    // Gives the subtree a value as well, so the deletion below has more than empty keys to remove.
    ASSERT_TRUE(reg.writeValue(Hive::ClassesRoot, "CLSID\\{B}\\ProgID", "", "Kiv.Prog"));
    // Deleting a key removes its whole tree and leaves a sibling with a longer name alone.
    EXPECT_TRUE(reg.deleteKey(Hive::ClassesRoot, "clsid\\{b}"));
    EXPECT_FALSE(reg.keyExists(Hive::ClassesRoot, "CLSID\\{B}\\ProgID"));
    EXPECT_FALSE(reg.readValue(Hive::ClassesRoot, "CLSID\\{B}\\ProgID", "").has_value());
    EXPECT_TRUE(reg.keyExists(Hive::ClassesRoot, "CLSID\\{B}x"));
    EXPECT_TRUE(reg.keyExists(Hive::ClassesRoot, "CLSID\\{a}\\Control"));
    // The key is already gone, and deleting a missing key reports false.
    EXPECT_FALSE(reg.deleteKey(Hive::ClassesRoot, "CLSID\\{B}"));
    // A hive itself cannot be deleted.
    EXPECT_FALSE(reg.deleteKey(Hive::ClassesRoot, ""));
}

TEST_F(RegistryTest, KeyNamesMatchIgnoringCaseAndKeepTheirFirstCase)
{
    const std::string key = cp1251::fromUtf8("Quillpad\\Настройки");
    ASSERT_TRUE(reg.writeValue(Hive::CurrentUser, key, "Color1", "1"));
    // Needs case folding for the Cyrillic half of code page 1251 too: 'а' is 0xE0 and 'А' is 0xC0,
    // which ASCII folding would leave different.
    const std::string upper = cp1251::fromUtf8("QUILLPAD\\НАСТРОЙКИ");
    // Replaces the value written above instead of adding a second one, so one name is listed
    // below, in its first spelling.
    ASSERT_TRUE(reg.writeValue(Hive::CurrentUser, upper, "COLOR1", "2"));
    EXPECT_EQ(reg.readValue(Hive::CurrentUser, key, "color1"), "2");
    EXPECT_EQ(reg.subKeyNames(Hive::CurrentUser, "quillpad"),
              std::vector<std::string>{cp1251::fromUtf8("Настройки")});
    EXPECT_EQ(reg.valueNames(Hive::CurrentUser, key), std::vector<std::string>{"Color1"});
}

TEST_F(RegistryTest, DefaultAndNamedValues)
{
    EXPECT_FALSE(reg.readValue(Hive::CurrentUser, "Quillpad\\AXPalett", "").has_value());
    ASSERT_TRUE(reg.createKey(Hive::CurrentUser, "Quillpad\\AXPalett"));
    // A key without a default value reads as missing, not as "".
    EXPECT_FALSE(reg.readValue(Hive::CurrentUser, "Quillpad\\AXPalett", "").has_value());
    ASSERT_TRUE(reg.writeValue(Hive::CurrentUser, "Quillpad\\AXPalett", "", "{1}\r\n{2}\r\n"));
    ASSERT_TRUE(reg.writeValue(Hive::CurrentUser, "Quillpad\\AXPalett", "Other", ""));
    EXPECT_EQ(reg.readValue(Hive::CurrentUser, "Quillpad\\AXPalett", ""), "{1}\r\n{2}\r\n");
    // The result is an optional, so this also shows that a stored empty text is present, unlike
    // the missing default value above.
    EXPECT_EQ(reg.readValue(Hive::CurrentUser, "Quillpad\\AXPalett", "Other"), "");
    EXPECT_EQ(reg.valueNames(Hive::CurrentUser, "Quillpad\\AXPalett"),
              (std::vector<std::string>{"", "Other"}));
    EXPECT_TRUE(reg.deleteValue(Hive::CurrentUser, "Quillpad\\AXPalett", "other"));
    EXPECT_FALSE(reg.deleteValue(Hive::CurrentUser, "Quillpad\\AXPalett", "other"));
    EXPECT_EQ(reg.valueNames(Hive::CurrentUser, "Quillpad\\AXPalett"),
              std::vector<std::string>{""});
}

TEST_F(RegistryTest, EveryTextSurvivesTheFile)
{
    std::string allBytes;
    // The counter is an int because a char could never reach 256. The text holds every byte, NUL
    // included.
    for (int b = 0; b < 256; ++b) allBytes.push_back(char(b));
    const std::string texts[] = {
        allBytes,
        "  blanks at both ends  ",
        "\"quoted\" = [section] %41 \\ back\\slash ; not a comment",
        "\nline\r\n[HKEY_CURRENT_USER\\Injected]\n@=\"x\"",
        cp1251::fromUtf8("Ключ"),
    };
    int i = 0;
    for (const std::string &text : texts) {
        // Key and value names are cut from the text too, so they go through the same escaping.
        // Starting at 1 drops the NUL that begins allBytes, as a key name may not hold one. In the
        // quoted text the 40 characters include two backslashes, so its key is three levels deep
        // below K.
        const std::string name = "v" + std::to_string(i++) + text.substr(1, 30);
        ASSERT_TRUE(reg.writeValue(Hive::CurrentUser, "K\\" + text.substr(1, 40), name, text));
        // A second instance reads the file afresh.
        const Registry other(path());
        EXPECT_EQ(other.readValue(Hive::CurrentUser, "K\\" + text.substr(1, 40), name), text);
    }
    // The fourth text holds a complete section line. Had it been written unescaped, reading would
    // have made this key.
    EXPECT_FALSE(reg.keyExists(Hive::CurrentUser, "Injected"));
}

TEST_F(RegistryTest, TwoInstancesSeeEachOthersChanges)
{
    Registry other(path());
    ASSERT_TRUE(reg.writeValue(Hive::CurrentUser, "A", "x", "1"));
    // other was built before x was written. Saving only what it knew then would lose x, so a write
    // has to start from what the file holds now.
    ASSERT_TRUE(other.writeValue(Hive::CurrentUser, "A", "y", "2"));
    EXPECT_EQ(reg.readValue(Hive::CurrentUser, "A", "y"), "2");
    EXPECT_EQ(other.readValue(Hive::CurrentUser, "A", "x"), "1");
    ASSERT_TRUE(other.deleteKey(Hive::CurrentUser, "A"));
    EXPECT_FALSE(reg.keyExists(Hive::CurrentUser, "A"));
}

TEST_F(RegistryTest, FileAndFolderAreTheUsersOnly)
{
    ASSERT_TRUE(reg.writeValue(Hive::CurrentUser, "A", "ProxyUser", "me"));
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(path()).absolutePath()), 0700u);
    // A file someone left readable is replaced by a private one at the next change.
    ::chmod(QFile::encodeName(path()).constData(), 0644);
    ASSERT_TRUE(reg.writeValue(Hive::CurrentUser, "A", "ProxyUser", "you"));
    EXPECT_EQ(modeOf(path()), 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files).size(), 1);
}

TEST_F(RegistryTest, InvalidPathsAreRefused)
{
    // Both have an empty name inside the path: a\\b has one between a and b, and the second has
    // two between y and z. Its single leading backslash would be allowed.
    for (const char *bad : {"a\\\\b", "\\x\\y\\\\\\z"}) {
        EXPECT_FALSE(reg.createKey(Hive::CurrentUser, bad)) << bad;
        EXPECT_FALSE(reg.writeValue(Hive::CurrentUser, bad, "n", "v")) << bad;
        EXPECT_FALSE(reg.readValue(Hive::CurrentUser, bad, "n").has_value()) << bad;
    }
    // The length is given because a plain literal would end at the NUL and pass as the valid key
    // "a".
    EXPECT_FALSE(reg.createKey(Hive::CurrentUser, std::string("a\0b", 3)));
    std::string deep;
    for (int i = 0; i < 600; ++i) deep += "k\\";
    EXPECT_FALSE(reg.createKey(Hive::CurrentUser, deep));
    // Refused calls leave nothing on disk, not even an empty file.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(RegistryTest, MalformedLinesAreSkippedAndTheRestIsRead)
{
    // A bad value line costs only itself, but a bad or foreign section header also takes the
    // values under it. "lost" therefore must not fall to Good, the last section that was valid.
    // Both line endings are mixed in.
    writeFileText("garbage before any section\n"
                  "\"orphan\"=\"1\"\n"
                  "[HKEY_LOCAL_MACHINE\\Other]\n\"ignored\"=\"1\"\n"
                  "[HKEY_CURRENT_USER\\Good]\r\n"
                  "\"ok\"=\"yes\"\r\n"
                  "\"broken escape\"=\"%4\"\n"
                  "\"unterminated=\"x\n"
                  "\"trailing\"=\"x\" junk\n"
                  "@=\"def\"\n"
                  "[HKEY_CURRENT_USER\\\\Empty\\Component]\n\"lost\"=\"1\"\n"
                  "[HKEY_CURRENT_USER\\Unclosed\n"
                  "[HKEY_CURRENT_USER\\Good\\Child]\n"
                  "\"\"=\"empty names are not values\"\n");
    EXPECT_EQ(reg.readValue(Hive::CurrentUser, "Good", "ok"), "yes");
    EXPECT_EQ(reg.readValue(Hive::CurrentUser, "Good", ""), "def");
    EXPECT_EQ(reg.valueNames(Hive::CurrentUser, "Good"), (std::vector<std::string>{"", "ok"}));
    EXPECT_EQ(reg.subKeyNames(Hive::CurrentUser, ""), std::vector<std::string>{"Good"});
    EXPECT_TRUE(reg.keyExists(Hive::CurrentUser, "Good\\Child"));
    // The header alone makes the key, though its one value line is skipped.
    EXPECT_TRUE(reg.valueNames(Hive::CurrentUser, "Good\\Child").empty());
    EXPECT_TRUE(reg.subKeyNames(Hive::ClassesRoot, "").empty());
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    // The path exists but cannot be opened as a file. That differs from a missing file, which
    // counts as an empty registry and may be written.
    QDir().mkpath(path()); // a folder where the file should be
    EXPECT_FALSE(reg.writeValue(Hive::CurrentUser, "A", "x", "1"));
    EXPECT_FALSE(reg.readValue(Hive::CurrentUser, "A", "x").has_value());
    // The folder has to go first, or writeFileText could not open a file under that name.
    QDir().rmdir(path());

    // Too large to be a registry file of ours: kept as it is.
    QByteArray big(17 * 1024 * 1024, ';');
    writeFileText(big);
    EXPECT_FALSE(reg.writeValue(Hive::CurrentUser, "A", "x", "1"));
    EXPECT_EQ(QFileInfo(path()).size(), big.size());
}

TEST_F(RegistryTest, ChangesThatCannotBeWrittenStayInEffectAndTheFileStaysWhole)
{
    const char *const codeEdit = "Software\\KIV\\Quillpad\\CodeEdit";
    ASSERT_TRUE(reg.writeValue(Hive::CurrentUser, codeEdit, "FontSize", "10"));
    ASSERT_TRUE(reg.createKey(Hive::CurrentUser, "Old\\Gone"));
    ASSERT_TRUE(reg.writeValue(Hive::CurrentUser, "Old", "v", "1"));
    // Taken once the keys and values that the changes below alter or delete are in the file.
    const QByteArray whole = fileText();
    const struct {
        const char *what;
        std::function<bool(Registry &)> change;
        std::function<bool(const Registry &)> inEffect;
    } changes[] = {
        {"a value", [&](Registry &r) { return r.writeValue(Hive::CurrentUser, codeEdit, "FontSize", "12"); },
         [&](const Registry &r) { return r.readValue(Hive::CurrentUser, codeEdit, "FontSize") == "12"; }},
        {"a new key", [](Registry &r) { return r.createKey(Hive::ClassesRoot, "CLSID\\{N}"); },
         [](const Registry &r) { return r.keyExists(Hive::ClassesRoot, "clsid\\{n}"); }},
        {"a value deleted", [](Registry &r) { return r.deleteValue(Hive::CurrentUser, "Old", "v"); },
         [](const Registry &r) { return r.valueNames(Hive::CurrentUser, "Old").empty(); }},
        {"a key deleted", [](Registry &r) { return r.deleteKey(Hive::CurrentUser, "Old\\Gone"); },
         [](const Registry &r) { return r.subKeyNames(Hive::CurrentUser, "Old").empty(); }},
    };
    {
        // Writing fails while this object lives. Its block ends before the write that has to
        // succeed.
        const FailingDisk full(0);
        for (const auto &c : changes) {
            SCOPED_TRACE(c.what);
            // The changes pile up: each is made on top of the earlier ones that were not written
            // either.
            EXPECT_FALSE(c.change(reg));
            EXPECT_EQ(reg.writeError(), QStringLiteral("файл больше, чем позволено записать"));
            EXPECT_EQ(fileText(), whole);
        }
        // In effect for every instance in this process, while the file holds none of them.
        for (const auto &c : changes) {
            SCOPED_TRACE(c.what);
            EXPECT_TRUE(c.inEffect(reg));
            // This instance is built after the failures and reads a file without the changes, so
            // they cannot be held in reg alone.
            EXPECT_TRUE(c.inEffect(Registry(path())));
        }
        // Hidden entries are listed too, so a leftover temporary file would show even with a dot
        // name.
        EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"registry.ini"});
    }
    // The next change that is written takes them along.
    ASSERT_TRUE(reg.writeValue(Hive::CurrentUser, "After", "x", "1"));
    // A successful write clears the error of the earlier ones.
    EXPECT_TRUE(reg.writeError().isEmpty());
    // Looks at the file itself, since reads through reg gave the new state even before it was
    // written.
    const QByteArray text = fileText();
    EXPECT_TRUE(text.contains("\"FontSize\"=\"12\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("[HKEY_CLASSES_ROOT\\CLSID\\{N}]")) << text.toStdString();
    EXPECT_FALSE(text.contains("Gone")) << text.toStdString();
    EXPECT_FALSE(text.contains("\"v\"")) << text.toStdString();
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.inEffect(reg));
    }
}

TEST(RegistryLocation, DefaultFileFollowsTheEnvironment)
{
    // The environment belongs to the whole process, so both variables are saved for the tests that
    // run after this one.
    const QByteArray savedOverride = qgetenv("KIVQUILLPAD_REGISTRY");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // The override wins over XDG_CONFIG_HOME, so it has to be unset before the fallback can be
    // seen.
    qunsetenv("KIVQUILLPAD_REGISTRY");
    qputenv("XDG_CONFIG_HOME", "/tmp/qp-config-home");
    EXPECT_EQ(Registry::defaultFilePath(), "/tmp/qp-config-home/KivQuillpad/registry.ini");
    // XDG_CONFIG_HOME stays set here, which shows that the override comes first and is taken as
    // the full file path, with no folder added.
    qputenv("KIVQUILLPAD_REGISTRY", "/tmp/elsewhere.ini");
    EXPECT_EQ(Registry::defaultFilePath(), "/tmp/elsewhere.ini");
    EXPECT_EQ(Registry().filePath(), "/tmp/elsewhere.ini");
    qputenv("XDG_CONFIG_HOME", savedConfig);
    // qgetenv gives an empty array for an unset variable, so an empty saved value is put back by
    // unsetting it.
    if (savedOverride.isEmpty()) qunsetenv("KIVQUILLPAD_REGISTRY");
    else qputenv("KIVQUILLPAD_REGISTRY", savedOverride);
}
