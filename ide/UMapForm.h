// TMapWin: the editor window. Its pages show the map ("Карта"), the code of one script
// function ("Код") and the form designer ("Форма"); below them the error box lists the
// script errors of a run, and a double click on one opens its function at its line. The
// window places itself below the main window, between the inspector and the objects window,
// and has a maximise of its own that keeps to that strip.
#pragma once

#include "ide/FileDialogs.h"

#include <QWidget>

#include <string>

class MapEditorControl;
class QComboBox;
class QListWidget;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TKivDialogs;
class TFormDesigner;
class TKivQuillpad;
class TMapDocument;

class TMapWin : public QWidget {
public:
    enum Page { MapPageIndex = 0, CodePageIndex = 1, DesignerPageIndex = 2 };

    // `dialogs` is the environment's dialog service (the main window's).
    explicit TMapWin(const TKivDialogs &dialogs, QWidget *owner = nullptr);
    ~TMapWin() override;

    // 1 normal, 2 own-maximised.
    int WindowState = 1;
    TKivQuillpad *CodeEditor = nullptr;
    TKivQuillpad *FormCodeEditor = nullptr; // the designer page's
    // The page "Форма": the form designer.
    TFormDesigner *Designer = nullptr;
    MapEditorControl *MapControl = nullptr;
    std::string CurrentFunction;
    std::string CurrentForm;

    QTabWidget *PageControl1 = nullptr;
    QWidget *MapPage = nullptr;
    QWidget *CodePage = nullptr;
    QWidget *DesignerPage = nullptr;
    QSplitter *Splitter1 = nullptr;
    QListWidget *ErrorBox = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QComboBox *ScaleBox = nullptr;
    QToolButton *SpeedButton11 = nullptr, *SpeedButton12 = nullptr, *SpeedButton13 = nullptr;
    QToolButton *SpeedButton14 = nullptr, *SpeedButton15 = nullptr, *SpeedButton16 = nullptr;
    QToolButton *SpeedButton17 = nullptr, *SpeedButton18 = nullptr, *SpeedButton19 = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr;

    FileDialogs fileDialogs;

    TMapDocument *document() const;

    // The error box's height in pixels; setting it gives the pages the rest.
    int errorBoxHeight() const;
    void setErrorBoxHeight(int height);
    // Shows or hides a page's tab; a hidden page cannot be selected.
    void setPageVisible(int page, bool visible);
    bool isPageVisible(int page) const;
    // Selects a page; the inspector switches to its panel even when the page was already
    // the current one.
    void showPage(int page);

    // Opens the document's function at `index` on the code page and makes the page active;
    // code not yet applied to the function shown before is applied first.
    void OpenFunction(int index);
    // Whether the code page shows a function whose code was changed since it was opened
    // or last applied.
    bool hasUnappliedCode() const;
    // Whether the code page or the form designer holds changes not yet applied to the
    // document; they count as changes to it.
    bool hasUnappliedWork() const;
    // What is still open in an editor of the designer's grids goes where it was typed for,
    // so that it counts as unapplied work.
    void finishEditing();
    // Applies what the code page and the form designer hold, before the document is
    // written, so that nothing typed or designed is lost.
    void applyUnappliedWork();

    void ErrorBoxDblClick();
    void ScaleBoxSelect();
    void SpeedButton11Click(); // 1:1
    void SpeedButton12Click(); // smaller
    void SpeedButton13Click(); // larger
    void SpeedButton19Click(); // show or hide the background picture
    void SpeedButton1Click();  // apply the code editor's body to the function
    void SpeedButton3Click();  // export the code to a file
    void SpeedButton4Click();  // import a body from a file
    void ToggleMaximized();
    // Where the window starts: below the main window, between the inspector and the
    // objects window, frames included.
    void placeAtStart();
    void FitMaximized();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QWidget *buildMapPage();
    QWidget *buildCodePage();
    QWidget *buildDesignerPage();
    void FormCreate();
    void pageShown(int index);
    void onEditorEvent(int code);
    void selectScaleEntry(int index);
    QRect availableScreen() const;
    void warn(const char *captionUtf8, const std::string &text) const;

    const TKivDialogs &dialogs_;
    QRect normalBounds_;
    // The code page's text as it was when its function was opened or last applied.
    std::string shownBody_;
};
