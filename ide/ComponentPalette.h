// The two component palettes on the main window's tool bar, "Стандартные" and "ActiveX",
// from which the form designer takes the kind of control to place: each page has a "none"
// button and a row of 24 x 24 buttons, of which at most one is down.
#pragma once

#include "ide/UQPSettings.h"

#include <QTabWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QPixmap;
class QScrollArea;
class QToolButton;
namespace registry { class Registry; }

// The kinds of control the designer places: index, class name (also the name of the
// palette glyph) and hint.
struct DesignerControlKind {
    int index;
    const char *className;
    const char *hint; // UTF-8
};
extern const std::array<DesignerControlKind, 13> DesignerControlKinds;
// The standard palette's entries: every kind but the ActiveX host, which the ActiveX palette
// offers per class.
extern const std::array<int, 12> StandardPaletteEntries;

class ComponentPalette : public QTabWidget {
public:
    explicit ComponentPalette(QWidget *owner = nullptr);

    // The selected entry: the control kind on the standard page, the class position on the
    // ActiveX page; -1 for none.
    int selectedEntry() const { return selected_; }
    bool standardNoneDown() const;
    bool activeXNoneDown() const;
    // The position of the ActiveX button that is down; -1 for none.
    int activeXDownIndex() const;

    // Rebuilds the ActiveX page for these class ids; hints and glyphs come from the classes
    // registry.
    void setActiveXClasses(const std::vector<std::string> &classIds, const registry::Registry &classes);
    const std::vector<std::string> &activeXClasses() const { return activeX_; }

    // Selection none: both "none" buttons down, every palette button up.
    void PalNULLClick();
    void PaletteClick(QToolButton *button);

    // Whether the editor window has a form open in the designer; without one a click
    // selects nothing.
    std::function<bool()> FormOpen;
    // A palette button was clicked (the editor window comes forward).
    std::function<void()> OnPicked;

    QToolButton *StandardNone = nullptr;
    QToolButton *ActiveXNone = nullptr;
    QWidget *StandardPanel = nullptr;
    QWidget *ActiveXPanel = nullptr;
    std::vector<QToolButton *> standardButtons() const { return standard_; }
    std::vector<QToolButton *> activeXButtons() const { return activeXButtons_; }

private:
    QWidget *page(const QString &caption, QToolButton *&none, QWidget *&panel, QScrollArea *&scroll);
    QToolButton *paletteButton(QWidget *panel, int position, int tag, const QString &hint, const QPixmap &glyph);

    int selected_ = -1;
    std::vector<QToolButton *> standard_;
    std::vector<QToolButton *> activeXButtons_;
    std::vector<std::string> activeX_;
    QScrollArea *standardScroll_ = nullptr;
    QScrollArea *activeXScroll_ = nullptr;
};

// The ActiveX palette as the settings window edits it: its list is the palette's, and a new
// list rebuilds the palette.
class PaletteActiveXList : public ActiveXPalette {
public:
    PaletteActiveXList(ComponentPalette &palette, const registry::Registry &classes)
        : palette_(palette), classes_(classes) {}
    std::vector<std::string> List() const override { return palette_.activeXClasses(); }
    void SetList(std::vector<std::string> list) override { palette_.setActiveXClasses(list, classes_); }

private:
    ComponentPalette &palette_;
    const registry::Registry &classes_;
};

namespace palette {
// The ActiveX palette list, one class id per line in the default value of HKEY_CURRENT_USER
// "Quillpad\AXPalett"; a missing key gives an empty list.
std::vector<std::string> ReadActiveXList(const registry::Registry &reg);
// Writes the list, each line followed by CR LF; false when the key cannot be created.
bool WriteActiveXList(registry::Registry &reg, const std::vector<std::string> &classIds);
} // namespace palette
