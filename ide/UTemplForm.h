// The template window: every ".vmd" document of the folder `scripts` beside the program is a
// template a new document can take its design-time script from. Each shows as a 32x32 icon
// with a caption in a grid of four columns; a double click or "Создать" picks one.
#pragma once

#include "ide/ToolWindows.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QRect;
class QTableWidget;

// The templates in the order they were found; each entry owns its icon and texts.
class TQPTemplatesList {
public:
    struct Entry {
        QImage icon; // 32x32
        QString caption;
        QString path;
    };

    // Inserts at 0..count an entry whose icon is the graphic stretched to 32x32; other
    // positions are ignored.
    void Add(int position, const QImage &graphic, const QString &path, const QString &caption);
    // Out of range does nothing.
    void Delete(int index);
    // None out of range.
    const Entry *Items(int index) const;
    int Count() const { return int(entries_.size()); }

    // Every template of `folder`, in name order; files without a "Main_menu" menu holding an
    // "Icon" item are left out.
    static TQPTemplatesList Scan(const QString &folder);

    static constexpr int IconSize = 32;

private:
    std::vector<Entry> entries_;
};

class TTemplForm : public QDialog, public TemplateChooser {
public:
    // The templates of `folder` (nothing is created when it is missing); by default the
    // program's folder + "scripts".
    explicit TTemplForm(const QString &folder = QString(), QWidget *owner = nullptr);

    static QString DefaultFolder();

    // Shows the window modally; the list is the caller's to read at SelectedIndex when
    // Chosen is set.
    const TQPTemplatesList &ShowTemplates();
    std::optional<QString> ChooseTemplate() override;
    bool HasTemplates() const override { return list_.Count() > 0; }

    int SelectedIndex = -1;
    bool Chosen = false;

    const TQPTemplatesList &templates() const { return list_; }
    QTableWidget *Projects = nullptr;

    void ProjectsDblClick();
    void ProjectsDrawCell(QPainter &painter, int column, int row, const QRect &rect) const;

    // The caption's two lines: split at its first blank.
    static std::pair<QString, QString> SplitCaption(const QString &caption);

    static constexpr int CellSize = 96;
    static constexpr int Columns = 4;

private:
    TQPTemplatesList list_;
};
