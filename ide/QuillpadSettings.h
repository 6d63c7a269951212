// The code editor's settings the main window reads when it is first shown and writes when it
// closes: its colours and font size, as texts in the dialog service's settings store (the
// settings window keeps the tile fields there itself).
#pragma once

#include <string>
#include <string_view>

class TKivDialogs;
class TKivQuillpad;

// Named texts under keys; a name never stored reads "".
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string load(std::string_view key, std::string_view name) const = 0;
    virtual void save(std::string_view key, std::string_view name, std::string_view value) = 0;
};

// The dialog service's store.
class DialogSettingsStore : public SettingsStore {
public:
    explicit DialogSettingsStore(const TKivDialogs &dialogs) : dialogs_(dialogs) {}
    std::string load(std::string_view key, std::string_view name) const override;
    void save(std::string_view key, std::string_view name, std::string_view value) override;

private:
    const TKivDialogs &dialogs_;
};

namespace settings {

inline constexpr std::string_view CodeEditKey = "Quillpad\\CodeEdit";
inline constexpr std::string_view GoogleKey = "Quillpad\\Google";
// Reads the code editor's colours of classes 1 to 4 and its font size; a value that is
// empty or 0 keeps the editor's own.
void LoadCodeEditor(const SettingsStore &store, TKivQuillpad &editor);
void SaveCodeEditor(SettingsStore &store, const TKivQuillpad &editor);

} // namespace settings
