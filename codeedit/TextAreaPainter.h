// Paints the code editor's text area into a device context: white background, the grey
// gutter with its white frame, the red error mark, the highlighted rows in view (nothing
// left of x 20) and the inverted selection. Every run is placed at its column times the
// cell width, so the text lines up with the caret and the mouse whatever the font's advances.
#pragma once

#include "codeedit/BlockCommentStates.h"
#include "codeedit/CodeEditModel.h"
#include "codeedit/Syntax.h"

#include "platform/gdi/Dc.h"

#include <array>

struct CellSize {
    int cx = 1;
    int cy = 1;
};

using ClassColors = std::array<COLORREF, kColorClassCount>;

inline constexpr COLORREF kEditorBackground = 0xFFFFFF;
inline constexpr COLORREF kGutterColor = 0x7F7F7F;
inline constexpr COLORREF kErrorMarkColor = 0x0000FF;
inline constexpr int kGutterWidth = 15;
inline constexpr int kTextLeft = 20;
inline constexpr int kDefaultFontSize = 12;

// The editor font: Lucida Console by cell height; a size of 0 or less means the default.
gdi::Font editorFont(int fontSize);

class TextAreaPainter {
public:
    // Selects the editor font, one pixel of character spacing and the background colour
    // into `dc`, and measures the character cell.
    TextAreaPainter(gdi::Dc &dc, int fontSize);

    CellSize cell() const { return m_cell; }

    // Paints the area for a control of `control` pixels (the surface may be smaller).
    void paint(const CodeEditModel &model, BlockCommentStates &states, const ClassColors &colors,
               gdi::Size control);

private:
    // x of a column in the view, kept inside the surface's reach.
    int xOf(const CodeEditModel &model, int column) const;
    void paintRow(const CodeEditModel &model, BlockCommentStates &states, const ClassColors &colors,
                  int line, int y);
    void paintErrorMark(const CodeEditModel &model);
    void invertSelection(const CodeEditModel &model, int width, int rows);

    gdi::Dc &m_dc;
    CellSize m_cell;
    // Longest piece of text drawn in one call so that no glyph strays half a pixel from its
    // cell (the face's advance need not be a whole number of pixels).
    int m_chunk = 0;
};
