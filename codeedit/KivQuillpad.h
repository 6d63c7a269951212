// TKivQuillpad: the code editor control. It edits the body of one script function between
// a bold header (Title) and footer (SubTitle), with highlighting, a blinking caret, scroll
// bars, the clipboard and a four-item context menu. The text and its editing live in
// CodeEditModel; this class turns keys, mouse, focus and timer into model calls and paints.
#pragma once

#include "codeedit/BlockCommentStates.h"
#include "codeedit/CodeEditModel.h"
#include "codeedit/TextAreaPainter.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <string>

class QLabel;
class QMenu;
class QScrollBar;

class TKivQuillpad : public QWidget {
    Q_OBJECT
public:
    explicit TKivQuillpad(QWidget *owner = nullptr);
    ~TKivQuillpad() override;

    // The editor font's cell height in pixels; owners write it directly and repaint.
    int FontSize = kDefaultFontSize;

    void set_Body(std::string_view text);
    std::string get_Body() const { return m_model.get_Body(); }
    void set_Title(const std::string &text);
    void set_SubTitle(const std::string &text);
    std::string get_CodeComplete() const { return m_model.get_CodeComplete(); }
    void set_MarkLine(int n);
    bool FindTextA(std::string_view text);
    std::string get_SelectedText() const { return m_model.get_SelectedText(); }
    SelectionCoords getselectedcoord() const { return m_model.getselectedcoord(); }

    // Highlighting: language 0 JScript, 1 VBScript, kLanguageMarkup; others draw plain.
    // Neither repaints.
    void set_Language(int language);
    int get_Language() const { return m_states.syntax().language; }
    void SetColor(int index, COLORREF color);
    COLORREF GetColor(int index) const;
    std::string GetColorName(int index) const { return colorClassName(index); }

    // Renders the text area off screen, updates the scroll bars and shows the result.
    void Paint();
    // One blink step of the caret (the caret timer's tick).
    void PaintCaret();

    const CodeEditModel &model() const { return m_model; }
    // The last rendered text area, shown at (0, title height).
    const QImage &textAreaImage() const { return m_frame; }
    CellSize cell() const { return m_cell; }
    int titleHeight() const;
    int subTitleHeight() const;
    QMenu *contextMenu() const { return m_menu; }
    bool caretShown() const { return m_caretShown; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void layoutChildren();
    void updateViewSize();
    void stopCaret();
    void restartCaret();
    void copyToClipboard();
    void cutToClipboard();
    void pasteFromClipboard();
    void MenuItemClick(int index);
    void placeCaretAt(QPoint pos, bool extend);
    QRect caretRect() const;
    QRect textAreaRect() const;

    CodeEditModel m_model;
    BlockCommentStates m_states{m_model.lines()};
    ClassColors m_colors{};
    CellSize m_cell;
    QImage m_frame;
    QWidget *m_titlePanel = nullptr;
    QWidget *m_subTitlePanel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subTitleLabel = nullptr;
    QScrollBar *m_verticalBar = nullptr;
    QScrollBar *m_horizontalBar = nullptr;
    QMenu *m_menu = nullptr;
    QTimer m_caretTimer;
    bool m_caretShown = false;
    bool m_phaseShow = true;
};
