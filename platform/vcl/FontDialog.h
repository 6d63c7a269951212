// The class library's font dialog, which chooses the colour of a font along with its face,
// size and styles: the colour is one of the sixteen basic colours, or the font's own when
// it is none of them. The dialog edits a copy; only OK gives the copy to the font.
#pragma once

#include "platform/vcl/TFont.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace vcl {

class FontDialog : public QDialog {
public:
    explicit FontDialog(QWidget *parent = nullptr);

    // Shows the dialog with a copy of `font`; true (and the font changed) on OK.
    bool Execute(TFont &font);

    // The font the dialog holds.
    const TFont &chosenFont() const { return font_; }

    QComboBox *FaceBox = nullptr;
    QSpinBox *SizeBox = nullptr;
    QCheckBox *BoldBox = nullptr, *ItalicBox = nullptr, *UnderlineBox = nullptr, *StrikeOutBox = nullptr;
    QComboBox *ColorBox = nullptr;
    QLabel *Sample = nullptr;

private:
    // The controls show the copy.
    void showFont();
    // The copy takes what the controls show.
    void takeControls();

    TFont font_;
    bool showing_ = false;
};

} // namespace vcl
