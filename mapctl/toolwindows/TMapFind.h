// The find dialog: looks for the map objects of one page by text, one criterion a line. The
// first line finds objects whose name or caption contains it; each further line keeps to
// objects that contain it and whose "Owner" is the name of an object the line before found.
// A double click on a result reports the object's caption point to the view.
#pragma once

#include "mapctl/ToolWindows.h"
#include "mapctl/toolwindows/ToolForm.h"
#include "platform/com/ComPtr.h"

#include <QPointer>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TMapObject;
class TMapPage;

class TMapFind : public MapFindWindow {
public:
    // Hidden, with no page. An owner makes the window borderless and is its parent; an owner
    // that goes first takes the window with it, and the dialog then shows nothing.
    explicit TMapFind(QWidget *owner = nullptr);
    ~TMapFind() override;

    bool get_Visible() const;
    // The page to search (held by a counted reference); forgets what was found.
    void SetPage(TMapPage *page) override;
    // Moves the window to the screen point, or centres it when both are negative, then
    // shows it for `page` with empty criteria.
    void Show(TMapPage *page, int x, int y);

    void ShowFor(TMapPage *page, int x, int y) override { Show(page, x, y); }
    bool isShown() const override { return get_Visible(); }

    // The button "Найти" and a double click on a result.
    void FindClick();
    void ResultDblClick();

    QWidget *window() const { return window_.get(); }
    // The controls; null once the window is gone.
    QTabWidget *pageControl() const;
    QPlainTextEdit *criteria() const;
    QListWidget *results() const;
    QComboBox *layerChoice() const;
    QComboBox *levelChoice() const;
    QPushButton *findButton() const;

private:
    using Found = std::vector<ComPtr<TMapObject>>;
    // The objects matching `criterion` (lower case) in the chosen layers, kept to those
    // owned by one of `previous` when given.
    Found Filter(const Found *previous, const std::string &criterion) const;
    void clearFound();

    toolwindows::OwnedWindow<QWidget> window_;
    // The controls on the window, gone with it.
    QPointer<QTabWidget> pages_;
    ComPtr<TMapPage> page_;
    QPointer<QPlainTextEdit> criteria_;
    QPointer<QListWidget> results_;
    QPointer<QComboBox> layerChoice_;
    QPointer<QComboBox> levelChoice_;
    QPointer<QPushButton> findButton_;
    Found found_;
};
