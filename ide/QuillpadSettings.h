// The settings the main window reads when it is first shown and writes when it closes: the
// code editor's colours and font size, and the tile-download fields of the settings window.
// They live in the dialog service's settings store as texts; the proxy password never does:
// it goes to the desktop's secret store, and the settings store only notes that it is there.
#pragma once

#include <functional>
#include <optional>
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

// Where secrets are kept for the current user. The default keeps none.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual bool available() const { return false; }
    virtual bool store(const std::string & /*name*/, const std::string & /*secret*/) { return false; }
    virtual std::optional<std::string> load(const std::string & /*name*/) const { return std::nullopt; }
    virtual void remove(const std::string & /*name*/) {}
};

namespace settings {

inline constexpr std::string_view CodeEditKey = "Quillpad\\CodeEdit";
inline constexpr std::string_view GoogleKey = "Quillpad\\Google";
// What the settings store holds for a password kept in the secret store.
inline constexpr std::string_view ProtectedPassword = "{secret-store}";

// Reads the code editor's colours of classes 1 to 4 and its font size; a value that is
// empty or 0 keeps the editor's own.
void LoadCodeEditor(const SettingsStore &store, TKivQuillpad &editor);
void SaveCodeEditor(SettingsStore &store, const TKivQuillpad &editor);

// The tile-download fields of the settings window.
struct TileSettings {
    std::string cache;
    std::string proxy;
    std::string proxyUser;
    std::string proxyPassword;
    int proxyPort = 0;
    bool download = false;
    bool savePassword = false;
    std::string kLat = "1,0";
    std::string kLon = "1,0";
};

TileSettings LoadTiles(const SettingsStore &store, const SecretStore &secrets);
// The password is kept only when `savePassword` is set and the secret store is available;
// otherwise the store gets "" and a password kept before is removed. False when a password
// to keep could not be kept.
bool SaveTiles(SettingsStore &store, SecretStore &secrets, const TileSettings &tiles);

} // namespace settings
