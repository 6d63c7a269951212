// TSettings: the settings window. It edits the code editor's colours (at once) and font
// size, the controls of the ActiveX palette (at once), and the map editor's tile options:
// cache folder, the tile server's address, downloading, proxy and coordinate factors, which
// "Ok" applies. The tile server's address is the tile library's own setting, kept where the
// library reads it. The tile
// options are kept in the dialog service's settings store, but the proxy password only in
// the desktop's secret store, and only when the user asks for it; without a store that
// answers, the window says so and the password lives for the session only.
#pragma once

#include "platform/gdi/Color.h"

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;
class TKivDialogs;
class TKivQuillpad;
class TKivStradaED;
namespace registry { class Registry; }
namespace secrets { class SecretStore; }

// The main window's ActiveX palette as the settings window edits it: the list of class ids
// and the buttons built from it. The default keeps the list and shows each class's ProgID.
class ActiveXPalette {
public:
    struct Button {
        QPixmap glyph;
        QString hint;
    };
    virtual ~ActiveXPalette() = default;
    virtual std::vector<std::string> List() const { return list_; }
    // Replaces the list and rebuilds the palette.
    virtual void SetList(std::vector<std::string> list) { list_ = std::move(list); }
    virtual std::vector<Button> Buttons(const registry::Registry &classes) const;

private:
    std::vector<std::string> list_;
};

class TSettings : public QDialog {
public:
    // `codeEditor` may be none (the code page is then empty); `classes` is the registry the
    // ActiveX classes are listed from.
    TSettings(TKivQuillpad *codeEditor, ActiveXPalette &palette, const registry::Registry &classes,
              QWidget *owner = nullptr);
    ~TSettings() override;

    // The key of the proxy password in the secret store.
    static constexpr char PasswordKey[] = "Quillpad\\Google\\ProxyPassword";

    // Tile fields from and to the settings store ("Quillpad\Google"). The settings store
    // never holds the password ("" replaces any value an older version left there, which is
    // taken when "Сохранить" was checked): with "Сохранить" checked it goes to the secret
    // store, which LoadSettings asks for it (the field and the map editor get it when the
    // store answers). Saving waits for the store.
    void LoadSettings(const TKivDialogs &dialogs);
    void SaveSettings(const TKivDialogs &dialogs);

    // The tile fields into the map editor (also its proxy for documents named by "http:"
    // addresses), and a changed tile server address into the tile library's settings.
    void ApplyTileSettings();
    // The code editor's font size, the tile settings; closes. A tile server address that
    // cannot be one is refused with a message, and the window stays open on it.
    void OkClick();
    // The message a tile server address that cannot be one is refused with.
    static QString BadTileAddressText();

    void ShowCodeEditorPage();
    void ShowActiveXPage();
    void elementsDblClick();
    void AddClick();    // "<<"
    void RemoveClick(); // ">>"

    // A factor as typed: "." or "," as the separator; 1.0 when it is no finite number.
    static double ParseFactor(const QString &text);

    // The map editor the tile settings go to (may be none).
    TKivStradaED *MapControl = nullptr;
    // The store the password is kept in: the desktop's unless replaced.
    void useSecretStore(std::unique_ptr<secrets::SecretStore> store);
    // The user checked or cleared "Сохранить": checking it asks whether a store answers.
    void GPPSClick();
    // Called when the secret store answered a question of the window.
    std::function<void()> OnSecretStoreAnswered;

    QTabWidget *PageControl1 = nullptr;
    QListWidget *elements = nullptr;
    QSpinBox *FontSizeBox = nullptr;
    QListWidget *PalActiveX = nullptr;
    QListWidget *ListBox1 = nullptr;
    QLineEdit *GCashe = nullptr;
    QLineEdit *GTileUrl = nullptr;
    QCheckBox *GDownload = nullptr;
    QLineEdit *GProxy = nullptr;
    QSpinBox *PortBox = nullptr;
    QLineEdit *GProxyUser = nullptr;
    QLineEdit *GProxyPass = nullptr;
    QCheckBox *GPPS = nullptr;
    QLabel *PasswordNote = nullptr;
    QLineEdit *GKLat = nullptr;
    QLineEdit *GKLon = nullptr;

    // The class ids of the controls in ListBox1, row by row.
    std::vector<std::string> ClassIds;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCodeEditorPage();
    QWidget *buildPalettePage();
    QWidget *buildMapEditorPage();
    // The password the store gave for the field (unless the user has typed one meanwhile).
    void passwordRead(const QString &password);
    void storeUnavailable();
    // Shows that the password is not kept, with room for the whole note.
    void showPasswordNote();
    void growForWrappedTexts();
    void storeAnswered();
    // The tile server address as typed, trimmed; "" for none.
    QString tileAddress() const;
    // Keeps a changed address that can be one in the tile library's settings; tells the
    // user when it could not be kept.
    void keepTileAddress();

    TKivQuillpad *codeEditor_;
    ActiveXPalette &palette_;
    const registry::Registry &classes_;
    std::unique_ptr<secrets::SecretStore> secrets_;
    // The field holds the password to keep: the store gave it, had none, or the user typed
    // one. Until then saving leaves the stored password alone.
    bool passwordKnown_ = true;
    // The store may hold a password of ours (the settings said so, or it was written).
    bool passwordStored_ = false;
};
