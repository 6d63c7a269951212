// The find dialog: looks for the map objects of one page by text, one criterion a line. The
// first line finds objects whose name or caption contains it; each further line keeps to
// objects that contain it and whose "Owner" is the name of an object the line before found.
// A double click on a result reports the object's caption point to the view.
#pragma once

#include "mapctl/ToolWindows.h"
#include "platform/com/ComPtr.h"

#include <memory>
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
    // Hidden, with no page. An owner makes the window borderless.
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
    QTabWidget *pageControl() const { return pages_; }
    QPlainTextEdit *criteria() const { return criteria_; }
    QListWidget *results() const { return results_; }
    QComboBox *layerChoice() const { return layerChoice_; }
    QComboBox *levelChoice() const { return levelChoice_; }
    QPushButton *findButton() const { return findButton_; }

private:
    using Found = std::vector<ComPtr<TMapObject>>;
    // The objects matching `criterion` (lower case) in the chosen layers, kept to those
    // owned by one of `previous` when given.
    Found Filter(const Found *previous, const std::string &criterion) const;
    void clearFound();

    std::unique_ptr<QWidget> window_;
    QTabWidget *pages_;
    ComPtr<TMapPage> page_;
    QPlainTextEdit *criteria_;
    QListWidget *results_;
    QComboBox *layerChoice_;
    QComboBox *levelChoice_;
    QPushButton *findButton_;
    Found found_;
};
