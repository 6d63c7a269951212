// The page "Форма" of the editor window: it edits one script form of the document. An HTML
// form (and a text form) is edited as text in the form-code editor; a designed form is
// parsed into live designer controls on a borderless designer form inside a white scroll
// box, where the user places controls from the main window's component palette, selects,
// moves and resizes them with the mouse, deletes, copies and pastes them. Apply writes the
// form back as form-description text, Preview shows it as it will run.
//
// The mouse goes through an application-wide event filter that sees every mouse event of
// the editor window before any widget does: presses and releases on the part of the designer
// form that the scroll box shows are the designer's, so the controls on it never react;
// everywhere else (scroll bars, tabs, the error box) they go where they are aimed.
//
// The property and event grids follow the designer through three signals: which control's
// property table to show, which table is about to be destroyed, and when a value still open
// in a cell is to go into its control.
#pragma once

#include "ide/ToolWindows.h"

#include <QEvent>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <string>

class QLabel;
class QScrollArea;
class QToolButton;
class TDesignForm;
class TKivDesignLib;
class TKivQuillpad;
class TMapForm;
class TMapWin;
class TQFControlBase;

class TFormDesigner : public QWidget, public FormDesigner {
    Q_OBJECT
public:
    // Installs the mouse filter for the life of the page.
    explicit TFormDesigner(TMapWin &editor);
    ~TFormDesigner() override;

    // Opens the document's form of that name; "" (or a name no form has) empties the page.
    void EditForm(const std::string &name) override;
    // Opens a form on the page, or empties it (none). Changes to the form shown before are
    // applied before another form opens, a value still open in a cell of the grids
    // included; emptying the page (the form deleted, or the document replaced) frees them
    // unapplied.
    void EditForm(TMapForm *form);
    // Applies the open form when it is the form of that name and has unapplied changes.
    void ApplyForm(const std::string &name) override;

    void SpeedButton2Click();  // Apply
    void SpeedButton7Click();  // Preview
    void SpeedButton8Click();  // delete the control shown in the grids
    void SpeedButton9Click();  // copy it
    void SpeedButton10Click(); // paste

    // Repaints the designer form and its controls (the selection frame follows).
    void RepaintDesigner();
    // Whether the open form differs from what it was when opened or last applied.
    bool HasUnappliedChanges() const;
    // A value still open in a cell of the grids goes into its control now, so that it
    // counts as a change of the form.
    void FinishGridEdits() { emit gridEditsFinishing(); }
    // Whether the page shows a form as text in the form-code editor (the designer hidden).
    bool showsText() const;
    // The property table the grids show, none when they show no control.
    TKivDesignLib *CurrentDesignLib() const;

    // One mouse event of the editor window at a screen point; true when the designer takes
    // it (the widget under the mouse never sees it).
    bool DesignerMouseHook(QEvent::Type type, Qt::MouseButton button, QPoint screenPoint);

    // Places a host of the ActiveX class `classId` with its top-left corner at `at` in
    // `parent`; the host stays empty when the class id is no GUID. The ActiveX palette
    // creates its controls only here.
    TQFControlBase *PlaceActiveXControl(QWidget *parent, QPoint at, const std::string &classId);

    QWidget *Panel3 = nullptr; // tool bar
    QToolButton *SpeedButton2 = nullptr, *SpeedButton9 = nullptr, *SpeedButton10 = nullptr;
    QToolButton *SpeedButton8 = nullptr, *SpeedButton7 = nullptr;
    QToolButton *SpeedButton5 = nullptr, *SpeedButton6 = nullptr; // hidden, no action
    QWidget *PDesignerPage = nullptr;
    TKivQuillpad *FormCodeEditor = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QLabel *CFormCaption = nullptr;
    // The designer form of the designed form that is open; none otherwise.
    QPointer<TDesignForm> DesignForm;

    // Screen position of the previous mouse event.
    int LastMouseX = 0, LastMouseY = 0;
    // The left button went down on the designer and has not come up.
    bool Dragging = false;
    // The control last pressed (the designer form itself included); none between presses.
    QPointer<QWidget> SelectedControl;
    // The control being resized, or none.
    QPointer<QWidget> ResizeTarget;
    // The last copied component description; kept across forms and documents.
    std::string ComponentClipboard;
    // Edge code of the current press: 0 move, 1 right edge (width), 2 bottom edge (height).
    int DragMode = 0;

signals:
    // The grids are to show this property table (none: empty them). Sent on every press and
    // release on the designer, on opening a form and after a delete; the values may have
    // changed even when the table is the same.
    void designLibShown(TKivDesignLib *table);
    // The control of `table`, shown in the grids, is about to be destroyed (deleted, or
    // its form closed or replaced): let go of it now.
    void designLibReleasing(TKivDesignLib *table);
    // The grids are to write what is still open in a cell into its control.
    void gridEditsFinishing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolBar();
    QScrollArea *buildScrollBox(QWidget *parent);
    TMapForm *currentForm() const;
    void openDesignedForm(TMapForm &form);
    void openAsText(TMapForm &form);
    void freeDesignForm();
    // The grids show `control` (none for the designer form or nothing).
    void ShowDesignLib(QWidget *control);
    // The grids show nothing, and let go of the control they showed first.
    void releaseShown();
    // Creates the control the palette has chosen at the press, then resets the palette.
    // The control created, none when the palette chose nothing.
    QWidget *VCFormMouseDown(QPoint screenPoint);
    // Whether the scroll box shows the designer form at the point, uncovered.
    bool showsDesignForm(QPoint screenPoint) const;
    void VCFormPaint(QPainter &painter);
    void designFormResized();
    // Designer controls never take the keyboard: keys go to the designer's shortcuts.
    void keepControlsFromFocus();
    void setScreenCursor(int edge);
    void resetScreenCursor();
    void press(QWidget *hit, int edge, QPoint screenPoint);
    void release(QWidget *hit);
    void drag(QPoint screenPoint);

    // What Apply would store: the form text and size of a designed form, the text otherwise.
    struct Content {
        std::string text;
        QSize size;
        bool operator==(const Content &) const = default;
    };
    Content content() const;

    TMapWin &editor_;
    Content applied_; // the open form's content as opened or last applied
    QWidget *canvas_ = nullptr; // the scroll box's content
    QPointer<QWidget> shown_;   // the control the grids show
    QPointer<QWidget> created_; // the control the press under way placed
    bool cursorSet_ = false;
};
