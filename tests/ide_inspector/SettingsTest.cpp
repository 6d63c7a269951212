// The code editor's settings the main window keeps: colours and font size, read as numbers.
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

} // namespace

TEST(Settings, EmptyStoreGivesTheDefaults)
{
    MapStore store;
    TKivQuillpad editor;
    const COLORREF colors[] = {editor.GetColor(1), editor.GetColor(2), editor.GetColor(3), editor.GetColor(4)};
    const int size = editor.FontSize;
    settings::LoadCodeEditor(store, editor);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(editor.GetColor(i), colors[i - 1]);
    EXPECT_EQ(editor.FontSize, size);
    EXPECT_GT(editor.FontSize, 0);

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
