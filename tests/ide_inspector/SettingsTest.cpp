// The settings the main window keeps: the code editor's colours and size, the tile fields and
// the proxy password, which never reaches the settings store in plain text.
#include "codeedit/KivQuillpad.h"
#include "ide/QuillpadSettings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class MapStore : public SettingsStore {
public:
    std::string load(std::string_view key, std::string_view name) const override
    {
        auto it = values.find(std::string(key) + "/" + std::string(name));
        return it == values.end() ? std::string() : it->second;
    }
    void save(std::string_view key, std::string_view name, std::string_view value) override
    {
        values[std::string(key) + "/" + std::string(name)] = value;
    }
    std::map<std::string, std::string> values;
};

class FakeSecrets : public SecretStore {
public:
    bool available() const override { return true; }
    bool store(const std::string &name, const std::string &secret) override { kept[name] = secret; return true; }
    std::optional<std::string> load(const std::string &name) const override
    {
        auto it = kept.find(name);
        return it == kept.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void remove(const std::string &name) override { kept.erase(name); }
    std::map<std::string, std::string> kept;
};

} // namespace

TEST(Settings, EmptyStoreGivesTheDefaults)
{
    MapStore store;
    SecretStore none;
    TKivQuillpad editor;
    const COLORREF colors[] = {editor.GetColor(1), editor.GetColor(2), editor.GetColor(3), editor.GetColor(4)};
    const int size = editor.FontSize;
    settings::LoadCodeEditor(store, editor);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(editor.GetColor(i), colors[i - 1]);
    EXPECT_EQ(editor.FontSize, size);
    EXPECT_GT(editor.FontSize, 0);

    const settings::TileSettings tiles = settings::LoadTiles(store, none);
    EXPECT_EQ(tiles.cache, "");
    EXPECT_EQ(tiles.proxy, "");
    EXPECT_EQ(tiles.proxyUser, "");
    EXPECT_EQ(tiles.proxyPassword, "");
    EXPECT_EQ(tiles.proxyPort, 0);
    EXPECT_FALSE(tiles.download);
    EXPECT_FALSE(tiles.savePassword);
    EXPECT_EQ(tiles.kLat, "1,0");
    EXPECT_EQ(tiles.kLon, "1,0");
}

TEST(Settings, NumbersAreReadFromTheStartOfTheText)
{
    // Empty, zero or no digits: the editor's own value.
    const struct {
        const char *text;
        int value;
    } cases[] = {{"14", 14}, {"  20px", 20}, {"+16", 16}, {"abc", 0}, {"", 0}, {"0", 0}, {"-5", 0}};
    for (const auto &c : cases) {
        MapStore store;
        store.save(settings::CodeEditKey, "FontSize", c.text);
        TKivQuillpad editor;
        const int own = editor.FontSize;
        settings::LoadCodeEditor(store, editor);
        EXPECT_EQ(editor.FontSize, c.value ? c.value : own) << c.text;
    }
    MapStore store;
    store.save(settings::CodeEditKey, "Color2", " 255;");
    store.save(settings::CodeEditKey, "Color3", "none");
    TKivQuillpad editor;
    const COLORREF own = editor.GetColor(3);
    settings::LoadCodeEditor(store, editor);
    EXPECT_EQ(editor.GetColor(2), COLORREF(255));
    EXPECT_EQ(editor.GetColor(3), own);
}

TEST(Settings, CodeEditorRoundTrip)
{
    MapStore store;
    TKivQuillpad editor;
    editor.SetColor(1, 0x112233);
    editor.SetColor(4, 0x0000FF);
    editor.FontSize = 18;
    settings::SaveCodeEditor(store, editor);
    EXPECT_EQ(store.values["Quillpad\\CodeEdit/Color1"], "1122867");
    EXPECT_EQ(store.values["Quillpad\\CodeEdit/FontSize"], "18");
    TKivQuillpad fresh;
    settings::LoadCodeEditor(store, fresh);
    EXPECT_EQ(fresh.GetColor(1), COLORREF(0x112233));
    EXPECT_EQ(fresh.GetColor(4), COLORREF(0x0000FF));
    EXPECT_EQ(fresh.GetColor(2), editor.GetColor(2));
    EXPECT_EQ(fresh.FontSize, 18);
}

TEST(Settings, TileFieldsRoundTrip)
{
    MapStore store;
    FakeSecrets secrets;
    settings::TileSettings tiles;
    tiles.cache = "/tmp/tiles";
    tiles.proxy = "proxy.local";
    tiles.proxyUser = "user";
    tiles.proxyPassword = "p@ss";
    tiles.proxyPort = 3128;
    tiles.download = true;
    tiles.kLat = "1,5";
    tiles.kLon = "0.5";
    EXPECT_TRUE(settings::SaveTiles(store, secrets, tiles));
    EXPECT_EQ(store.values["Quillpad\\Google/Download"], "1");
    EXPECT_EQ(store.values["Quillpad\\Google/SavePassword"], "0");
    EXPECT_EQ(store.values["Quillpad\\Google/ProxyPort"], "3128");
    // Without "Сохранить" the password is not kept anywhere.
    EXPECT_EQ(store.values["Quillpad\\Google/ProxyPassword"], "");
    EXPECT_TRUE(secrets.kept.empty());
    settings::TileSettings back = settings::LoadTiles(store, secrets);
    EXPECT_EQ(back.cache, tiles.cache);
    EXPECT_EQ(back.proxy, tiles.proxy);
    EXPECT_EQ(back.proxyUser, tiles.proxyUser);
    EXPECT_EQ(back.proxyPassword, "");
    EXPECT_EQ(back.proxyPort, 3128);
    EXPECT_TRUE(back.download);
    EXPECT_EQ(back.kLat, "1,5");
    EXPECT_EQ(back.kLon, "0.5");
    // Only exactly "1" checks a box.
    store.values["Quillpad\\Google/Download"] = "yes";
    EXPECT_FALSE(settings::LoadTiles(store, secrets).download);
}

TEST(Settings, ThePasswordNeverReachesTheStoreInPlainText)
{
    MapStore store;
    FakeSecrets secrets;
    settings::TileSettings tiles;
    tiles.proxyPassword = "p@ss";
    tiles.savePassword = true;
    EXPECT_TRUE(settings::SaveTiles(store, secrets, tiles));
    EXPECT_NE(store.values["Quillpad\\Google/ProxyPassword"], "p@ss");
    for (const auto &[name, value] : store.values) EXPECT_EQ(value.find("p@ss"), std::string::npos) << name;
    EXPECT_EQ(settings::LoadTiles(store, secrets).proxyPassword, "p@ss");

    // Unchecking forgets the kept password.
    tiles.savePassword = false;
    settings::SaveTiles(store, secrets, tiles);
    EXPECT_TRUE(secrets.kept.empty());
    EXPECT_EQ(settings::LoadTiles(store, secrets).proxyPassword, "");

    // An older plain value is read as it is and protected at the next save.
    store.values["Quillpad\\Google/ProxyPassword"] = "old";
    store.values["Quillpad\\Google/SavePassword"] = "1";
    settings::TileSettings older = settings::LoadTiles(store, secrets);
    EXPECT_EQ(older.proxyPassword, "old");
    settings::SaveTiles(store, secrets, older);
    EXPECT_NE(store.values["Quillpad\\Google/ProxyPassword"], "old");
    EXPECT_EQ(settings::LoadTiles(store, secrets).proxyPassword, "old");

    // Without a secret store a password to keep is not kept, and the caller hears of it.
    MapStore plain;
    SecretStore none;
    tiles.savePassword = true;
    EXPECT_FALSE(settings::SaveTiles(plain, none, tiles));
    EXPECT_EQ(plain.values["Quillpad\\Google/ProxyPassword"], "");
}
