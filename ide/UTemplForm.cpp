#include "ide/UTemplForm.h"

#include "docmodel/TMapMenus.h"
#include "docmodel/TMapScriptData.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/BorderStyle.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

const TMapMenuItem *iconItem(const TMapScriptData &data)
{
    const TMapMenus *menus = data.Menus();
    const int menu = menus->IndexOfName("Main_menu");
    if (menu < 0) return nullptr;
    const TMapMenu *mainMenu = menus->get_Menu(menu);
    const int item = mainMenu->IndexOfName("Icon");
    return item < 0 ? nullptr : mainMenu->get_Items(item);
}

QImage glyphImage(const TBitmap *glyph)
{
    return glyph ? glyph->image() : QImage();
}

// The four 16x16 quadrant glyphs "Part1".."Part4" as one 32x32 picture; otherwise the
// item's own glyph.
QImage templateGraphic(const TMapMenuItem &icon)
{
    static const char *const parts[] = {"Part1", "Part2", "Part3", "Part4"};
    const TMapMenuItem *quadrants[4] = {};
    for (int i = 0; i < 4; ++i) {
        const int index = icon.IndexOfName(parts[i]);
        if (index < 0) return glyphImage(icon.get_Glyph());
        quadrants[i] = icon.get_Items(index);
    }
    QImage graphic(TQPTemplatesList::IconSize, TQPTemplatesList::IconSize, QImage::Format_RGB32);
    graphic.fill(Qt::white);
    QPainter painter(&graphic);
    const int half = TMapMenuItem::GlyphSize;
    for (int i = 0; i < 4; ++i) {
        const QImage glyph = glyphImage(quadrants[i]->get_Glyph());
        if (!glyph.isNull()) painter.drawImage(QPoint(i % 2 * half, i / 2 * half), glyph);
    }
    return graphic;
}

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(const TTemplForm &form) : QStyledItemDelegate(nullptr), form_(form) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        form_.ProjectsDrawCell(*painter, index.column(), index.row(), option.rect);
    }

private:
    const TTemplForm &form_;
};

} // namespace

void TQPTemplatesList::Add(int position, const QImage &graphic, const QString &path,
                           const QString &caption)
{
    if (position < 0 || position > Count()) return;
    QImage icon(IconSize, IconSize, QImage::Format_RGB32);
    icon.fill(Qt::white);
    if (!graphic.isNull()) {
        // The class library's stretch copies pixels without smoothing.
        QPainter painter(&icon);
        painter.drawImage(QRect(0, 0, IconSize, IconSize),
                          graphic.scaled(IconSize, IconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    entries_.insert(entries_.begin() + position, Entry{icon, caption, path});
}

void TQPTemplatesList::Delete(int index)
{
    if (index >= 0 && index < Count()) entries_.erase(entries_.begin() + index);
}

const TQPTemplatesList::Entry *TQPTemplatesList::Items(int index) const
{
    return index >= 0 && index < Count() ? &entries_[std::size_t(index)] : nullptr;
}

TQPTemplatesList TQPTemplatesList::Scan(const QString &folder)
{
    TQPTemplatesList list;
    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.vmd")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &file : files) {
        // Fresh script data per file: a file holding none must not take the previous one's.
        const auto data = std::make_unique<TMapScriptData>();
        if (data->LoadFromFile(file.filePath()) != TMapScriptData::LoadOk) continue;
        const TMapMenuItem *icon = iconItem(*data);
        if (!icon) continue;
        list.Add(list.Count(), templateGraphic(*icon), dir.filePath(file.fileName()),
                 cp1251::toQString(icon->Caption));
    }
    return list;
}

QString TTemplForm::DefaultFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("scripts"));
}

TTemplForm::TTemplForm(const QString &folder, QWidget *owner) : QDialog(owner, vcl::DialogBorder)
{
    setWindowTitle(QStringLiteral("Создать"));
    const QString path = folder.isEmpty() ? DefaultFolder() : folder;
    list_ = TQPTemplatesList::Scan(path);

    auto *pages = new QTabWidget(this);
    Projects = new QTableWidget(list_.Count() / Columns + 1, Columns);
    Projects->horizontalHeader()->hide();
    Projects->verticalHeader()->hide();
    Projects->horizontalHeader()->setMinimumSectionSize(CellSize);
    Projects->horizontalHeader()->setDefaultSectionSize(CellSize);
    Projects->verticalHeader()->setMinimumSectionSize(CellSize);
    Projects->verticalHeader()->setDefaultSectionSize(CellSize);
    Projects->setShowGrid(false);
    Projects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Projects->setSelectionMode(QAbstractItemView::SingleSelection);
    Projects->setItemDelegate(new CellDelegate(*this));
    Projects->itemDelegate()->setParent(Projects);
    Projects->setCurrentCell(0, 0);
    connect(Projects, &QTableWidget::cellDoubleClicked, this, [this] { ProjectsDblClick(); });
    pages->addTab(Projects, QStringLiteral("Скрипт"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    if (list_.Count() == 0) {
        auto *note = new QLabel(QStringLiteral("Шаблонов нет: в папке «%1» нет ни одного шаблона.")
                                    .arg(QDir::toNativeSeparators(path)));
        note->setWordWrap(true);
        note->setContentsMargins(8, 4, 8, 0);
        layout->addWidget(note);
    }
    // Buttons as well as the double click, so that the window can be answered without a
    // window manager's close box.
    auto *buttons = new QDialogButtonBox;
    QPushButton *create = buttons->addButton(QStringLiteral("Создать"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    create->setEnabled(list_.Count() > 0);
    create->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { ProjectsDblClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *buttonRow = new QVBoxLayout;
    buttonRow->setContentsMargins(8, 4, 8, 8);
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    resize(424, 323 + buttons->sizeHint().height() + 12);
    vcl::KeepDialogSize(*this);
}

const TQPTemplatesList &TTemplForm::ShowTemplates()
{
    SelectedIndex = -1;
    Chosen = false;
    exec();
    return list_;
}

std::optional<QString> TTemplForm::ChooseTemplate()
{
    const TQPTemplatesList &list = ShowTemplates();
    if (!Chosen || SelectedIndex == -1) return std::nullopt;
    const TQPTemplatesList::Entry *entry = list.Items(SelectedIndex);
    return entry ? std::optional<QString>(entry->path) : std::nullopt;
}

void TTemplForm::ProjectsDblClick()
{
    const int index = Projects->currentRow() * Columns + Projects->currentColumn();
    SelectedIndex = index >= 0 && index < list_.Count() ? index : -1;
    Chosen = true;
    accept();
}

std::pair<QString, QString> TTemplForm::SplitCaption(const QString &caption)
{
    const qsizetype blank = caption.indexOf(u' ');
    if (blank < 0) return {caption, QString()};
    return {caption.left(blank), caption.mid(blank + 1)};
}

void TTemplForm::ProjectsDrawCell(QPainter &painter, int column, int row, const QRect &rect) const
{
    painter.save();
    painter.fillRect(rect, Qt::white);
    const TQPTemplatesList::Entry *entry = list_.Items(column + row * Columns);
    if (entry) {
        painter.setPen(QColor(1, 1, 1));
        const QFontMetrics metrics = painter.fontMetrics();
        const auto [first, second] = SplitCaption(entry->caption);
        const auto centred = [&](const QString &text) {
            return rect.left() + (CellSize - metrics.horizontalAdvance(text)) / 2;
        };
        painter.drawText(centred(first), rect.top() + 64 + metrics.ascent(), first);
        painter.setClipRect(QRect(QPoint(rect.left(), rect.top() + 80), rect.bottomRight()));
        painter.drawText(centred(second), rect.top() + 80 + metrics.ascent(), second);
        painter.setClipping(false);
        painter.drawImage(rect.left() + (CellSize - entry->icon.width()) / 2,
                          rect.top() + (64 - entry->icon.height()) / 2, entry->icon);
    }
    painter.restore();
}
