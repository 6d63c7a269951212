/*
 * Turns Qt events into calls on the text model and shows the result. Handlers that edit text or
 * move the caret change the model first and then call Paint(), which renders the text into
 * m_frame, clamps the scroll position and updates the bars. paintEvent() later copies that image
 * and draws the caret over it, so a model change stays invisible until Paint() has run. The cell
 * size measured in Paint() also converts mouse positions and places the caret, whose blinking is
 * driven by m_caretTimer and two flags.
 */
#include "codeedit/KivQuillpad.h"

#include "mapctl/dialogs/DialogGlyphs.h"
#include "platform/gdi/ImageDc.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/OwnerDrawMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

namespace {

constexpr int kCaretPeriodMs = 500;
constexpr int kTitleMinHeight = 40;
constexpr int kSubTitleMinHeight = 20;
constexpr int kMenuWidthIncrement = 30;
const QColor kPanelColor(0xAF, 0xAF, 0xAF);

// Hands the panel back through the reference and returns its label. The label is a child of the
// panel and the panel of the owner, so Qt's parent chain deletes both.
QLabel *makePanel(QWidget *owner, QWidget *&panel)
{
    panel = new QWidget(owner);
    // A child widget does not fill its own background by default; without this the palette colour
    // set below would not show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, kPanelColor);
    panel->setPalette(palette);
    auto *label = new QLabel(panel);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// The panel's height for the width: its label's word-wrapped height, at least `minimum`.
int panelHeight(QLabel *label, int width, int minimum)
{
    // With a minimum of 40, a label that wraps to 54 pixels gives 54 and one of 16 gives 40.
    return std::max(minimum, label->heightForWidth(std::max(width, 1)));
}

QScrollBar *makeBar(Qt::Orientation orientation, QWidget *owner)
{
    auto *bar = new QScrollBar(orientation, owner);
    bar->setRange(0, 0);
    // Clicking a bar must not take the keyboard focus, because losing it stops the editor's caret.
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

} // namespace

TKivQuillpad::TKivQuillpad(QWidget *owner) : QWidget(owner)
{
    for (int i = 0; i < kColorClassCount; ++i) m_colors[size_t(i)] = defaultClassColor(i);
    resize(120, 100);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips erasing the background before paintEvent(), so the frame, the child widgets
    // and the corner fill have to cover the widget between them.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_titleLabel = makePanel(this, m_titlePanel);
    m_subTitleLabel = makePanel(this, m_subTitlePanel);
    m_verticalBar = makeBar(Qt::Vertical, this);
    m_horizontalBar = makeBar(Qt::Horizontal, this);
    connect(m_verticalBar, &QScrollBar::valueChanged, this, [this](int position) {
        m_model.scrollToLine(position);
        Paint();
    });
    connect(m_horizontalBar, &QScrollBar::valueChanged, this, [this](int position) {
        m_model.scrollToColumn(position);
        Paint();
    });

    m_caretTimer.setInterval(kCaretPeriodMs);
    connect(&m_caretTimer, &QTimer::timeout, this, &TKivQuillpad::PaintCaret);

    m_menu = new QMenu(this);
    OwnerDrawMenuStyle::apply(m_menu, kMenuWidthIncrement);
    // The clipboard commands show the program's own glyphs; "Удалить" has none.
    struct Item { const char *caption; QIcon (*glyph)(); };
    // The order matters: the index goes to MenuItemClick(), and mouseReleaseEvent() enables the
    // actions by the same positions.
    const Item items[] = {{"Копировать", glyphs::copy}, {"Вырезать", glyphs::cut},
                          {"Вставить", glyphs::paste}, {"Удалить", nullptr}};
    for (int i = 0; i < 4; ++i) {
        QAction *action = m_menu->addAction(QString::fromUtf8(items[i].caption));
        if (items[i].glyph) action->setIcon(items[i].glyph());
        connect(action, &QAction::triggered, this, [this, i] { MenuItemClick(i); });
    }
    // A hidden widget gets its resize event only when it is shown, so the children are placed here
    // for callers that measure or paint earlier.
    layoutChildren();
}

TKivQuillpad::~TKivQuillpad() = default;

int TKivQuillpad::titleHeight() const { return m_titlePanel->height(); }
int TKivQuillpad::subTitleHeight() const { return m_subTitlePanel->height(); }

// Stacks title, text, horizontal bar and subtitle from top to bottom. At 400 by 300 with panels of
// 40 and 20 and bars 16 thick, the vertical bar gets x 384, y 40 and height 224, and the
// horizontal one y 264 and width 384. textAreaRect() reads these geometries, so this has to run
// before it whenever the size or a label changes.
void TKivQuillpad::layoutChildren()
{
    const int w = width(), h = height();
    const int top = panelHeight(m_titleLabel, w, kTitleMinHeight);
    const int bottom = panelHeight(m_subTitleLabel, w, kSubTitleMinHeight);
    m_titlePanel->setGeometry(0, 0, w, top);
    m_titleLabel->setGeometry(0, 0, w, m_titleLabel->heightForWidth(std::max(w, 1)));
    m_subTitlePanel->setGeometry(0, h - bottom, w, bottom);
    m_subTitleLabel->setGeometry(0, 0, w, m_subTitleLabel->heightForWidth(std::max(w, 1)));
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int barHeight = barWidth;
    m_verticalBar->setGeometry(w - barWidth, top, barWidth, std::max(h - top - bottom - barHeight, 0));
    m_horizontalBar->setGeometry(0, h - bottom - barHeight, std::max(w - barWidth, 0), barHeight);
}

// What the panels and bars leave over, never below zero: 384 by 224 in the example of
// layoutChildren().
QRect TKivQuillpad::textAreaRect() const
{
    return QRect(0, titleHeight(), std::max(width() - m_verticalBar->width(), 0),
                 std::max(height() - titleHeight() - subTitleHeight() - m_horizontalBar->height(), 0));
}

// Integer division counts whole cells only: an area 224 high with cells of 15 gives 14 rows, and
// the partly visible fifteenth is left out. m_cell must already be measured.
void TKivQuillpad::updateViewSize()
{
    const QRect area = textAreaRect();
    m_model.setViewSize(area.height() / m_cell.cy, std::max(area.width() - kTextLeft, 0) / m_cell.cx,
                        height() / m_cell.cy);
}

void TKivQuillpad::resizeEvent(QResizeEvent *)
{
    layoutChildren();
    Paint();
}

void TKivQuillpad::Paint()
{
    const bool caretWasRunning = m_caretTimer.isActive();
    m_caretTimer.stop();
    const QRect area = textAreaRect();
    // The image is kept while the size stays the same. An empty area still gets one pixel, because
    // a QImage of zero size is null and cannot be painted on.
    if (m_frame.size() != area.size()) m_frame = QImage(area.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    gdi::ImageDc dc(m_frame);
    TextAreaPainter painter(dc, FontSize);
    // The order is fixed: FontSize may have been written directly, so the cell is measured anew;
    // the view size needs the cell, the clamp needs the view size, and painting needs the clamped
    // scroll position.
    m_cell = painter.cell();
    updateViewSize();
    const ScrollRanges ranges = m_model.clampScrollPosition();
    painter.paint(m_model, m_states, m_colors, {width(), height()});
    {
        // Setting range or value would emit valueChanged, whose handlers scroll the model and call
        // Paint() again from inside itself.
        const QSignalBlocker blockVertical(m_verticalBar);
        const QSignalBlocker blockHorizontal(m_horizontalBar);
        m_verticalBar->setRange(0, ranges.verticalMax);
        m_verticalBar->setValue(ranges.verticalPosition);
        m_horizontalBar->setRange(0, ranges.horizontalMax);
        m_horizontalBar->setValue(ranges.horizontalPosition);
    }
    update(area);
    // Starting the timer anew gives the caret a full period after each repaint. The focus test
    // covers callers that had stopped the timer before painting.
    if (caretWasRunning || hasFocus()) m_caretTimer.start();
}

void TKivQuillpad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, titleHeight(), m_frame);
    // The corner between the two scroll bars.
    p.fillRect(QRect(m_verticalBar->x(), m_horizontalBar->y(), m_verticalBar->width(), m_horizontalBar->height()),
               palette().window());
    if (!m_caretShown) return;
    // A dashed black line one pixel wide from the cell's top; the pattern's gaps are white.
    const QRect caret = caretRect();
    // The caret is drawn into its own small image so that the dash pattern comes from the same
    // drawing layer as the text.
    QImage line(1, caret.height(), QImage::Format_RGB32);
    gdi::ImageDc dc(line);
    dc.SetBkColor(kEditorBackground);
    dc.SelectPen({gdi::PenStyle::Dash, 1, 0});
    dc.MoveTo(0, 0);
    dc.LineTo(0, caret.height());
    const QRect area = textAreaRect();
    // The clip starts one pixel left of the text, where the caret of the first visible column
    // stands, and cuts off a caret that is scrolled out of the text area.
    p.setClipRect(QRect(kTextLeft - 1, area.top(), area.width() - (kTextLeft - 1), area.height()));
    p.drawImage(caret.topLeft(), line);
}

// Computes in 64 bits because a far-off line or column times the cell size can exceed an int, then
// clamps to just outside the widget. With cells 8 wide, column 12 and first visible column 10, the
// caret stands 16 pixels right of the first column's place.
QRect TKivQuillpad::caretRect() const
{
    const TextPosition caret = m_model.caret();
    const std::int64_t x = kTextLeft - 1 + (std::int64_t(caret.column) - m_model.firstVisibleColumn()) * m_cell.cx;
    const std::int64_t y = titleHeight() + (std::int64_t(caret.line) - m_model.firstVisibleLine()) * m_cell.cy;
    return QRect(int(std::clamp<std::int64_t>(x, -2, width() + 1)), int(std::clamp<std::int64_t>(y, -m_cell.cy, height() + 1)),
                 1, m_cell.cy);
}

// While the timer runs and the editor has focus, the two flags alternate: a tick with m_phaseShow
// set shows the caret and clears the phase, and the next one hides it and sets the phase again.
// Without timer or focus the result is hidden, with the phase ready to show.
void TKivQuillpad::PaintCaret()
{
    m_caretShown = m_phaseShow && m_caretTimer.isActive() && hasFocus();
    m_phaseShow = !m_caretShown;
    update(caretRect());
}

// Stopping the timer first makes PaintCaret() take its hiding path, so the caret disappears at
// once.
void TKivQuillpad::stopCaret()
{
    m_caretTimer.stop();
    PaintCaret();
}

// After stopCaret() the caret returns with the first tick, 500 ms later, and not immediately.
void TKivQuillpad::restartCaret()
{
    m_caretTimer.start();
}

void TKivQuillpad::set_Body(std::string_view text)
{
    m_model.set_Body(text);
    Paint();
}

// The label shows Unicode while the model keeps the code page bytes. A new text can wrap to
// another height, so the layout is redone before painting.
void TKivQuillpad::set_Title(const std::string &text)
{
    m_titleLabel->setText(cp1251::toQString(text));
    m_model.set_Title(text);
    layoutChildren();
    Paint();
}

void TKivQuillpad::set_SubTitle(const std::string &text)
{
    m_subTitleLabel->setText(cp1251::toQString(text));
    m_model.set_SubTitle(text);
    layoutChildren();
    Paint();
}

void TKivQuillpad::set_MarkLine(int n)
{
    m_model.set_MarkLine(n);
    Paint();
}

bool TKivQuillpad::FindTextA(std::string_view text)
{
    // Without a match nothing is repainted.
    if (!m_model.FindTextA(text)) return false;
    Paint();
    return true;
}

void TKivQuillpad::set_Language(int language)
{
    m_states.setSyntax(Syntax::forLanguage(language));
}

void TKivQuillpad::SetColor(int index, COLORREF color)
{
    if (index >= 0 && index < kColorClassCount) m_colors[size_t(index)] = color;
}

// An index out of range gives 0, which is also a valid colour (black), so the result does not
// reveal a bad index.
COLORREF TKivQuillpad::GetColor(int index) const
{
    return index >= 0 && index < kColorClassCount ? m_colors[size_t(index)] : 0;
}

// Every press, even one that changes nothing, scrolls the caret into view and repaints.
void TKivQuillpad::keyPressEvent(QKeyEvent *event)
{
    stopCaret();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: m_model.enter(shift); break;
    case Qt::Key_Backspace: m_model.backspace(); break;
    case Qt::Key_Home: m_model.home(shift); break;
    case Qt::Key_End: m_model.end(shift); break;
    case Qt::Key_Right: m_model.moveRight(shift); break;
    case Qt::Key_Left: m_model.moveLeft(shift); break;
    case Qt::Key_Down: m_model.moveDown(shift); break;
    case Qt::Key_Up: m_model.moveUp(shift); break;
    default: {
        // Characters typed with Ctrl (without AltGr) are shortcuts, not text.
        const Qt::KeyboardModifiers mods = event->modifiers();
        // Windows reports AltGr as Ctrl with Alt, so characters that need it still get through.
        if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) break;
        for (const QChar ch : event->text()) {
            const char16_t unit = ch.unicode();
            const char byte = cp1251::fromUnicode(unit);
            // A character the code page cannot hold is dropped rather than typed as '?'.
            if (byte == '?' && unit != u'?') continue;
            m_model.typeChar(byte);
        }
        break;
    }
    }
    m_model.keepCaretInView();
    Paint();
    restartCaret();
}

void TKivQuillpad::keyReleaseEvent(QKeyEvent *event)
{
    // X11 sends a release before every repeated press; the command runs once per press.
    if (event->isAutoRepeat()) return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event->key();
    // The first match wins: Ctrl+Shift+Insert copies, because this test comes before the one for
    // paste. The modifier must still be held when the key comes up.
    if (ctrl && (key == Qt::Key_C || key == Qt::Key_Insert))
        copyToClipboard();
    else if (ctrl && (key == Qt::Key_X || key == Qt::Key_Delete))
        cutToClipboard();
    else if ((ctrl && key == Qt::Key_V) || (shift && key == Qt::Key_Insert))
        pasteFromClipboard();
    else
        return;
    m_model.keepCaretInView();
    Paint();
    restartCaret();
}

void TKivQuillpad::copyToClipboard()
{
    // Returning early keeps the clipboard's present content when there is nothing to copy.
    if (!m_model.hasSelection()) return;
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(cp1251::toQString(m_model.copy()));
}

void TKivQuillpad::cutToClipboard()
{
    if (!m_model.hasSelection()) return;
    // The copy has to come first, since cut() removes the selection; the text it returns is not
    // needed here.
    copyToClipboard();
    m_model.cut();
}

void TKivQuillpad::pasteFromClipboard()
{
    m_model.paste(cp1251::fromQString(QApplication::clipboard()->text()));
}

void TKivQuillpad::MenuItemClick(int index)
{
    switch (index) {
    case 0: copyToClipboard(); break;
    case 1: cutToClipboard(); break;
    case 2: pasteFromClipboard(); break;
    case 3: m_model.backspace(); break;
    default: return;
    }
    m_model.keepCaretInView();
    Paint();
}

// Truncation makes the first cell wider on its outer side: with cells 16 high, 5 pixels above the
// text area still gives row 0, and 20 pixels above gives -1, which goes to the model as it is.
void TKivQuillpad::placeCaretAt(QPoint pos, bool extend)
{
    // Integer division truncates toward zero, as the original's did.
    const int row = (pos.y() - titleHeight()) / m_cell.cy;
    const int column = (pos.x() - kTextLeft) / m_cell.cx;
    m_model.placeCaretAtCell(row, column, extend);
}

void TKivQuillpad::mousePressEvent(QMouseEvent *event)
{
    // A right press leaves caret and selection alone, so the context menu can act on the selected
    // text.
    if (event->buttons() & Qt::RightButton) return;
    setFocus(Qt::MouseFocusReason);
    stopCaret();
    placeCaretAt(event->position().toPoint(), false);
    Paint();
    restartCaret();
}

void TKivQuillpad::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    placeCaretAt(event->position().toPoint(), true);
    Paint();
}

void TKivQuillpad::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) return;
    const QList<QAction *> items = m_menu->actions();
    const bool selection = m_model.hasSelection();
    items[0]->setEnabled(selection);
    items[1]->setEnabled(selection);
    items[2]->setEnabled(!QApplication::clipboard()->text().isEmpty());
    items[3]->setEnabled(selection);
    m_menu->popup(QCursor::pos());
}

// Moves one line per event, whatever the size of the delta. setValue() limits the position to the
// range, and its signal scrolls the model and repaints; at either end the value stays the same and
// nothing happens.
void TKivQuillpad::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    m_verticalBar->setValue(m_verticalBar->value() + (delta > 0 ? -1 : 1));
}

void TKivQuillpad::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_caretTimer.start();
}

void TKivQuillpad::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    stopCaret();
}

// After false Qt passes Tab on to keyPressEvent(), where its code 9 is ignored by typeChar().
bool TKivQuillpad::focusNextPrevChild(bool)
{
    // Tab has no effect in the editor: it neither types nor moves the focus.
    return false;
}
