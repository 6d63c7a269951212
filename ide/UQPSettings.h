// TSettings: the settings window. It edits the code editor's colours (at once) and font
// size, the controls of the ActiveX palette (at once), and the map editor's tile options:
// cache folder, proxy and coordinate factors, which "Ok" applies. The tile options are
// kept in the dialog service's settings store; the proxy password is not kept at all, as
// there is no secret store to keep it in, and the window says so.
#pragma once

#include "mapctl/THTTPEX.h"
#include "platform/gdi/Color.h"

#include <QDialog>
#include <QPixmap>
#include <QString>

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
namespace registry { class Registry; }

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

// The map editor's tile options. The proxy goes to the map control; the cache folder,
// download switch and factors are kept here until the map editor takes them.
struct TileSettings {
    QString cache;
    bool download = false;
    ProxySettings proxy;
    double kLat = 1.0;
    double kLon = 1.0;
};

class TSettings : public QDialog {
public:
    // `codeEditor` may be none (the code page is then empty); `classes` is the registry the
    // ActiveX classes are listed from.
    TSettings(TKivQuillpad *codeEditor, ActiveXPalette &palette, const registry::Registry &classes,
              QWidget *owner = nullptr);

    // Tile fields from and to the settings store ("Quillpad\Google"). The password is never
    // written: "" replaces any value an older version left there.
    void LoadSettings(const TKivDialogs &dialogs);
    void SaveSettings(const TKivDialogs &dialogs) const;

    // The tile fields into `tiles` and the map control's proxy.
    void ApplyTileSettings();
    // The code editor's font size, the tile settings; closes.
    void OkClick();

    void ShowCodeEditorPage();
    void ShowActiveXPage();
    void elementsDblClick();
    void AddClick();    // "<<"
    void RemoveClick(); // ">>"

    // A factor as typed: "." or "," as the separator; 1.0 when it is no finite number.
    static double ParseFactor(const QString &text);

    // The applied tile settings, and the map control that takes the proxy (may be none).
    TileSettings tiles;
    ProxySettings *mapProxy = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QListWidget *elements = nullptr;
    QSpinBox *FontSizeBox = nullptr;
    QListWidget *PalActiveX = nullptr;
    QListWidget *ListBox1 = nullptr;
    QLineEdit *GCashe = nullptr;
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

    TKivQuillpad *codeEditor_;
    ActiveXPalette &palette_;
    const registry::Registry &classes_;
};
