#include "ide/UQPSettings.h"

#include "codeedit/KivQuillpad.h"
#include "dialogs/TKivDialogs.h"
#include "ide/PaletteGlyphs.h"
#include "mapctl/TKivStradaED.h"
#include "platform/registry/Registry.h"
#include "platform/secrets/SecretStore.h"
#include "platform/text/Cp1251.h"
#include "platform/text/RtlText.h"
#include "platform/tilebridge/TileSettings.h"
#include "platform/vcl/BorderStyle.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using registry::Hive;

constexpr std::string_view kGoogleKey = "Quillpad\\Google";
// The service the secret store files the program's passwords under.
constexpr char kSecretService[] = "KivQuillpad";
constexpr int kColourRole = Qt::UserRole;

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

std::optional<std::string> progId(const registry::Registry &classes, const std::string &classId)
{
    return classes.readValue(Hive::ClassesRoot, "CLSID\\" + classId + "\\ProgID", "");
}

// Each colour class's row in its own colour.
class ColourRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem colored = option;
        initStyleOption(&colored, index);
        const QColor colour = gdi::ToQColor(COLORREF(index.data(kColourRole).toUInt()));
        colored.palette.setColor(QPalette::Text, colour);
        colored.palette.setColor(QPalette::HighlightedText, colour);
        QStyledItemDelegate::paint(painter, colored, index);
    }
};

// The palette's rows: the glyph at (2, 2) and the hint at (27, 4).
class PaletteRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const QPixmap glyph = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!glyph.isNull()) painter->drawPixmap(option.rect.topLeft() + QPoint(2, 2), glyph);
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        painter->drawText(option.rect.left() + kTextLeft, option.rect.top() + 4 + option.fontMetrics.ascent(),
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    // As wide as the glyph and the text it paints after it.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {kTextLeft + option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4, 24};
    }

private:
    static constexpr int kTextLeft = 27;
};

// A list at least as wide as its widest row, so that every class name shows whole.
void fitWidestRow(QListWidget &list)
{
    list.setMinimumWidth(list.sizeHintForColumn(0) + 2 * list.frameWidth());
}

QLineEdit *edit(int maxLength, const QString &text = QString())
{
    auto *field = new QLineEdit(text);
    field->setMaxLength(maxLength);
    return field;
}

} // namespace

std::vector<ActiveXPalette::Button> ActiveXPalette::Buttons(const registry::Registry &classes) const
{
    std::vector<Button> buttons;
    for (const std::string &id : List())
        buttons.push_back({ActiveXGlyph(classes, id), cp1251::toQString(progId(classes, id).value_or(std::string()))});
    return buttons;
}

TSettings::TSettings(TKivQuillpad *codeEditor, ActiveXPalette &palette, const registry::Registry &classes,
                     QWidget *owner)
    : QDialog(owner, vcl::DialogBorder), codeEditor_(codeEditor), palette_(palette), classes_(classes),
      secrets_(std::make_unique<secrets::KeychainStore>(QString::fromLatin1(kSecretService)))
{
    setWindowTitle(u("Настройки"));
    PageControl1 = new QTabWidget;
    PageControl1->addTab(buildCodeEditorPage(), u("Редактор кода"));
    PageControl1->addTab(buildPalettePage(), u("Палитра компонент"));
    PageControl1->addTab(buildMapEditorPage(), u("Редактор карты"));
    auto *ok = new QPushButton(u("Ok"));
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(386, 300);
    vcl::KeepDialogSize(*this);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { growForWrappedTexts(); });
}

TSettings::~TSettings() = default;

void TSettings::useSecretStore(std::unique_ptr<secrets::SecretStore> store)
{
    secrets_ = std::move(store);
}

QWidget *TSettings::buildCodeEditorPage()
{
    auto *page = new QWidget;
    elements = new QListWidget;
    elements->setItemDelegate(new ColourRowDelegate(elements));
    connect(elements, &QListWidget::itemDoubleClicked, this, [this] { elementsDblClick(); });
    FontSizeBox = new QSpinBox;
    FontSizeBox->setRange(10, 32);
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(u("Синтаксическая подсветка:")), 0, 0);
    grid->addWidget(new QLabel(u("Размер шрифта:")), 0, 1);
    grid->addWidget(elements, 1, 0);
    grid->addWidget(FontSizeBox, 1, 1, Qt::AlignTop);
    return page;
}

QWidget *TSettings::buildPalettePage()
{
    auto *inner = new QTabWidget;
    auto *page = new QWidget;
    PalActiveX = new QListWidget;
    PalActiveX->setItemDelegate(new PaletteRowDelegate(PalActiveX));
    ListBox1 = new QListWidget;
    auto *add = new QPushButton(u("<<"));
    auto *remove = new QPushButton(u(">>"));
    // The buttons are as narrow as their arrows, so the lists have room for whole class names.
    for (QPushButton *arrow : {add, remove})
        arrow->setFixedWidth(arrow->fontMetrics().horizontalAdvance(arrow->text()) + 16);
    connect(add, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveClick(); });
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto *row = new QHBoxLayout(page);
    row->addWidget(PalActiveX);
    row->addLayout(buttons);
    row->addWidget(ListBox1);
    inner->addTab(page, u("ActiveX"));
    return inner;
}

QWidget *TSettings::buildMapEditorPage()
{
    auto *inner = new QTabWidget;
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);

    auto *cache = new QGroupBox(u("Кэш"));
    auto *cacheGrid = new QGridLayout(cache);
    GCashe = edit(1000);
    GTileUrl = edit(1000);
    GTileUrl->setPlaceholderText(u("http://127.0.0.1:8080/{z}/{x}/{y}.png"));
    GDownload = new QCheckBox(u("Закачивать недостающие данные с сервера Google"));
    cacheGrid->addWidget(new QLabel(u("Папка для кэша:")), 0, 0);
    cacheGrid->addWidget(GCashe, 0, 1);
    cacheGrid->addWidget(new QLabel(u("Адрес тайлов:")), 1, 0);
    cacheGrid->addWidget(GTileUrl, 1, 1);
    cacheGrid->addWidget(GDownload, 2, 0, 1, 2);
    column->addWidget(cache);

    auto *proxy = new QGroupBox(u("Прокси сервер"));
    auto *proxyGrid = new QGridLayout(proxy);
    GProxy = edit(250);
    PortBox = new QSpinBox;
    PortBox->setRange(0, INT_MAX); // taken as typed
    GProxyUser = edit(250);
    GProxyPass = edit(250);
    GProxyPass->setEchoMode(QLineEdit::Password);
    connect(GProxyPass, &QLineEdit::textEdited, this, [this] { passwordKnown_ = true; });
    GPPS = new QCheckBox(u("Сохранить"));
    connect(GPPS, &QCheckBox::clicked, this, [this] { GPPSClick(); });
    PasswordNote = new QLabel(u("Пароль не сохраняется: хранилище паролей недоступно."));
    PasswordNote->setWordWrap(true);
    PasswordNote->hide();
    proxyGrid->addWidget(new QLabel(u("Адрес:")), 0, 0);
    proxyGrid->addWidget(GProxy, 0, 1);
    proxyGrid->addWidget(new QLabel(u("порт:")), 0, 2);
    proxyGrid->addWidget(PortBox, 0, 3);
    proxyGrid->addWidget(new QLabel(u("User:")), 1, 0);
    proxyGrid->addWidget(GProxyUser, 1, 1, 1, 3);
    proxyGrid->addWidget(new QLabel(u("Password:")), 2, 0);
    proxyGrid->addWidget(GProxyPass, 2, 1);
    proxyGrid->addWidget(GPPS, 2, 2, 1, 2);
    proxyGrid->addWidget(PasswordNote, 3, 0, 1, 4);
    column->addWidget(proxy);

    auto *factors = new QGroupBox(u("Коэффициенты преобразования координат"));
    auto *factorRow = new QHBoxLayout(factors);
    GKLat = edit(32767, u("1.0"));
    GKLon = edit(32767, u("1.0"));
    factorRow->addWidget(new QLabel(u("Широты:")));
    factorRow->addWidget(GKLat);
    factorRow->addWidget(new QLabel(u("Долготы:")));
    factorRow->addWidget(GKLon);
    column->addWidget(factors);

    inner->addTab(page, u("Google"));
    return inner;
}

void TSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ShowCodeEditorPage();
    ShowActiveXPage();
}

// ---- Code editor ----

void TSettings::ShowCodeEditorPage()
{
    elements->clear();
    if (!codeEditor_) return;
    for (int index = 1;; ++index) {
        const std::string name = codeEditor_->GetColorName(index);
        if (name.empty()) break;
        auto *row = new QListWidgetItem(cp1251::toQString(name), elements);
        row->setData(kColourRole, uint(codeEditor_->GetColor(index)));
    }
    FontSizeBox->setValue(codeEditor_->FontSize);
}

void TSettings::elementsDblClick()
{
    QListWidgetItem *row = elements->currentItem();
    if (!row || !codeEditor_) return;
    const int index = elements->row(row) + 1;
    const QColor chosen = QColorDialog::getColor(gdi::ToQColor(codeEditor_->GetColor(index)), this);
    if (!chosen.isValid()) return;
    codeEditor_->SetColor(index, gdi::FromQRgb(chosen.rgb()));
    // Painted again at once: the editor shows the picture it last painted.
    codeEditor_->Paint();
    row->setData(kColourRole, uint(codeEditor_->GetColor(index)));
}

// ---- ActiveX palette ----

void TSettings::ShowActiveXPage()
{
    ClassIds.clear();
    ListBox1->clear();
    // Every class with a "Control" subkey and a ProgID, the first one included.
    for (const std::string &id : classes_.subKeyNames(Hive::ClassesRoot, "CLSID")) {
        if (!classes_.keyExists(Hive::ClassesRoot, "CLSID\\" + id + "\\Control")) continue;
        const std::string name = progId(classes_, id).value_or(std::string());
        if (name.empty()) continue;
        ListBox1->addItem(cp1251::toQString(name));
        ClassIds.push_back(id);
    }
    PalActiveX->clear();
    for (const ActiveXPalette::Button &button : palette_.Buttons(classes_)) {
        auto *row = new QListWidgetItem(button.hint, PalActiveX);
        row->setData(Qt::DecorationRole, button.glyph);
    }
    // The window grows by what the longest names take.
    fitWidestRow(*ListBox1);
    fitWidestRow(*PalActiveX);
    vcl::KeepDialogSize(*this);
}

void TSettings::AddClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= int(ClassIds.size())) return;
    std::vector<std::string> list = palette_.List();
    const std::string &id = ClassIds[std::size_t(row)];
    if (std::find(list.begin(), list.end(), id) != list.end()) return;
    list.push_back(id);
    palette_.SetList(std::move(list));
    ShowActiveXPage();
}

void TSettings::RemoveClick()
{
    const int row = PalActiveX->currentRow();
    std::vector<std::string> list = palette_.List();
    if (row < 0 || row >= int(list.size())) return;
    list.erase(list.begin() + row);
    palette_.SetList(std::move(list));
    ShowActiveXPage();
}

// ---- Tile settings ----

double TSettings::ParseFactor(const QString &text)
{
    QString normal = text.trimmed();
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    return ok && std::isfinite(value) ? value : 1.0;
}

void TSettings::ApplyTileSettings()
{
    if (!MapControl) return;
    MapControl->GoogleCashe = GCashe->text();
    MapControl->TileDownload = GDownload->isChecked();
    MapControl->SetDownloadProxy({GProxy->text(), PortBox->value(), GProxyUser->text(), GProxyPass->text()});
    MapControl->KLat = ParseFactor(GKLat->text());
    MapControl->KLon = ParseFactor(GKLon->text());
    keepTileAddress();
}

QString TSettings::tileAddress() const
{
    return GTileUrl->text().trimmed();
}

QString TSettings::BadTileAddressText()
{
    return u("Адрес тайлов должен начинаться с http:// или https:// и содержать {z}, {x} и {y}, например "
             "http://127.0.0.1:8080/{z}/{x}/{y}.png");
}

void TSettings::keepTileAddress()
{
    const tilebridge::TileSettings typed{tileAddress()};
    if (!typed.urlTemplate.isEmpty() && !tilebridge::TileSettings::isTileAddress(typed.urlTemplate)) return;
    if (typed.urlTemplate == tilebridge::TileSettings::load().urlTemplate || typed.save()) return;
    QMessageBox::warning(this, u("Настройки"), u("Не удалось сохранить адрес тайлов в файле настроек."));
}

// ---- The proxy password in the secret store ----

void TSettings::GPPSClick()
{
    if (!GPPS->isChecked()) return;
    secrets_->read(QString::fromLatin1(PasswordKey), this, [this](secrets::Answer answer, const QString &) {
        if (answer == secrets::Answer::Unavailable) storeUnavailable();
        else PasswordNote->hide();
        storeAnswered();
    });
}

void TSettings::storeUnavailable()
{
    // Nothing keeps the password: it lives as long as the program runs.
    GPPS->setChecked(false);
    showPasswordNote();
}

void TSettings::showPasswordNote()
{
    PasswordNote->show();
    growForWrappedTexts();
}

void TSettings::growForWrappedTexts()
{
    // A wrapped text needs more lines than the layout reserves at first; the height for the
    // window's width counts them, for the page shown.
    QLayout *column = layout();
    column->activate();
    const int needed = column->totalHeightForWidth(width());
    if (needed > height()) setFixedSize(width(), needed);
}

void TSettings::storeAnswered()
{
    if (OnSecretStoreAnswered) OnSecretStoreAnswered();
}

void TSettings::passwordRead(const QString &password)
{
    passwordKnown_ = true;
    if (!GProxyPass->text().isEmpty() || password.isEmpty()) return;
    GProxyPass->setText(password);
    // Only the password: the other proxy boxes may hold edits not confirmed yet.
    if (MapControl) {
        ProxySettings proxy = MapControl->Proxy;
        proxy.password = password;
        MapControl->SetDownloadProxy(proxy);
    }
}

void TSettings::OkClick()
{
    if (!tileAddress().isEmpty() && !tilebridge::TileSettings::isTileAddress(tileAddress())) {
        QMessageBox::warning(this, u("Настройки"), BadTileAddressText());
        PageControl1->setCurrentIndex(2);
        GTileUrl->setFocus();
        return;
    }
    if (codeEditor_) {
        codeEditor_->FontSize = FontSizeBox->value();
        codeEditor_->Paint();
    }
    ApplyTileSettings();
    accept();
}

void TSettings::LoadSettings(const TKivDialogs &dialogs)
{
    const auto text = [&](const char *name) {
        return cp1251::toQString(dialogs.LoadSettingFromReg(kGoogleKey, name));
    };
    const auto factor = [&](const char *name) {
        const QString value = text(name);
        return value.isEmpty() ? u("1,0") : value;
    };
    GCashe->setText(text("Cashe"));
    GTileUrl->setText(tilebridge::TileSettings::load().urlTemplate);
    GProxy->setText(text("Proxy"));
    GProxyUser->setText(text("ProxyUser"));
    GProxyPass->clear();
    PortBox->setValue(std::max(0, rtl::atol32(dialogs.LoadSettingFromReg(kGoogleKey, "ProxyPort"))));
    GDownload->setChecked(text("Download") == u("1"));
    const bool keep = text("SavePassword") == u("1");
    GPPS->setChecked(keep);
    PasswordNote->hide();
    GKLat->setText(factor("KLat"));
    GKLon->setText(factor("KLon"));
    passwordStored_ = keep;
    passwordKnown_ = !keep;
    if (!keep) return;
    // A password that an older version kept in the settings store in clear is taken as it
    // is; the next save moves it into the secret store and clears it there.
    if (const QString clear = text("ProxyPassword"); !clear.isEmpty()) {
        passwordRead(clear);
        return;
    }
    secrets_->read(QString::fromLatin1(PasswordKey), this, [this](secrets::Answer answer, const QString &password) {
        if (answer == secrets::Answer::Unavailable) showPasswordNote();
        else passwordRead(password);
        storeAnswered();
    });
}

void TSettings::SaveSettings(const TKivDialogs &dialogs)
{
    const auto save = [&](const char *name, const QString &value) {
        dialogs.SaveSettingToReg(kGoogleKey, name, cp1251::fromQString(value));
    };
    save("Cashe", GCashe->text());
    save("Proxy", GProxy->text());
    save("ProxyUser", GProxyUser->text());
    save("ProxyPassword", QString());
    save("ProxyPort", QString::number(PortBox->value()));
    save("Download", GDownload->isChecked() ? u("1") : u("0"));
    save("SavePassword", GPPS->isChecked() ? u("1") : u("0"));
    save("KLat", GKLat->text());
    save("KLon", GKLon->text());
    const QString key = QString::fromLatin1(PasswordKey);
    if (GPPS->isChecked()) {
        if (passwordKnown_ && secrets::WriteAndWait(*secrets_, key, GProxyPass->text()) == secrets::Answer::Done)
            passwordStored_ = true;
    } else if (passwordStored_ && secrets::RemoveAndWait(*secrets_, key) == secrets::Answer::Done) {
        passwordStored_ = false;
    }
}
