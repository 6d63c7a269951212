#include "ide/UMapForm.h"

#include "codeedit/KivQuillpad.h"
#include "codeedit/Syntax.h"
#include "dialogs/TKivDialogs.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapScriptData.h"
#include "ide/CodeFileExchange.h"
#include "ide/Environment.h"
#include "ide/MapEditorControl.h"
#include "ide/UQuillpad.h"
#include "ide/UStartWin.h"
#include "ide/WindowPlacement.h"
#include "platform/vcl/FormPosition.h"
#include "ide/designer/TFormDesigner.h"
#include "platform/files/AtomicFileWriter.h"
#include "platform/text/Cp1251.h"
#include "platform/text/RtlText.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QToolButton *speedButton(QWidget *owner, QLayout *layout, const QString &hint, const QString &text,
                         bool checkable = false)
{
    auto *button = new QToolButton(owner);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setText(text);
    button->setCheckable(checkable);
    layout->addWidget(button);
    return button;
}

QHBoxLayout *toolRow(QWidget *panel)
{
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    return row;
}

} // namespace

TMapWin::TMapWin(const TKivDialogs &dialogs, QWidget *owner)
    : QWidget(owner, Qt::Window), dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("Редактор"));
    // Hints show while another window of the program is the active one, as the class library's do.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setMinimumSize(320, 250);
    fileDialogs = FileDialogs::standard(this);

    PageControl1 = new QTabWidget(this);
    MapPage = buildMapPage();
    CodePage = buildCodePage();
    DesignerPage = buildDesignerPage();
    PageControl1->addTab(MapPage, QStringLiteral("Карта"));
    PageControl1->addTab(CodePage, QStringLiteral("Код"));
    PageControl1->addTab(DesignerPage, QStringLiteral("Форма"));
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { pageShown(index); });

    ErrorBox = new QListWidget(this);
    ErrorBox->setMinimumHeight(1); // starts (nearly) closed
    connect(ErrorBox, &QListWidget::itemDoubleClicked, this, [this] { ErrorBoxDblClick(); });

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(PageControl1);
    Splitter1->addWidget(ErrorBox);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);

    StatusBar1 = new QStatusBar(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(StatusBar1);

    MapControl->OnEditorEvent = [this](TKivStradaED *, int code) { onEditorEvent(code); };
    FormCreate();
}

TMapWin::~TMapWin()
{
    if (Environment::instance().editor == this) Environment::instance().editor = nullptr;
}

QWidget *TMapWin::buildMapPage()
{
    auto *page = new QWidget;
    auto *panel4 = new QWidget(page);
    auto *row = toolRow(panel4);
    SpeedButton11 = speedButton(panel4, row, QStringLiteral("Масштаб отображения 1:1"), QStringLiteral("1:1"));
    SpeedButton12 = speedButton(panel4, row, QStringLiteral("Уменьшить масштаб отображения"), QStringLiteral("-"));
    SpeedButton13 = speedButton(panel4, row, QStringLiteral("Увеличить масштаб отображения"), QStringLiteral("+"));
    ScaleBox = new QComboBox(panel4);
    ScaleBox->setEditable(true);
    // A typed scale is applied, not added to the list of scales.
    ScaleBox->setInsertPolicy(QComboBox::NoInsert);
    ScaleBox->setFixedWidth(70);
    for (const char *entry : {"10", "20", "25", "50", "100", "200", "300", "400"})
        ScaleBox->addItem(QString::fromLatin1(entry));
    ScaleBox->setCurrentIndex(4);
    row->addWidget(ScaleBox);
    row->addSpacing(8);
    SpeedButton14 = speedButton(panel4, row, QStringLiteral("Перемещение карты"), QStringLiteral("✥"), true);
    SpeedButton15 = speedButton(panel4, row, QStringLiteral("Перемещение фона"), QStringLiteral("▦"), true);
    SpeedButton16 = speedButton(panel4, row, QStringLiteral("Перемещение надписи"), QStringLiteral("A"), true);
    row->addSpacing(8);
    SpeedButton17 = speedButton(panel4, row, QStringLiteral("Загрузить фон"), QStringLiteral("▤"));
    SpeedButton18 = speedButton(panel4, row, QStringLiteral("Загружать фон с Google"), QStringLiteral("G"), true);
    SpeedButton19 = speedButton(panel4, row, QStringLiteral("Показать/скрыть фон"), QStringLiteral("◐"), true);
    row->addStretch();
    auto *group = new QButtonGroup(panel4);
    group->addButton(SpeedButton14);
    group->addButton(SpeedButton15);
    SpeedButton14->setChecked(true);

    MapControl = new MapEditorControl(page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel4);
    layout->addWidget(MapControl, 1);

    connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });
    connect(SpeedButton13, &QToolButton::clicked, this, [this] { SpeedButton13Click(); });
    connect(ScaleBox, &QComboBox::activated, this, [this] { ScaleBoxSelect(); });
    connect(ScaleBox->lineEdit(), &QLineEdit::returnPressed, this, [this] { ScaleBoxSelect(); });
    connect(SpeedButton14, &QToolButton::clicked, this, [this] { MapControl->SetMode(11); });
    connect(SpeedButton15, &QToolButton::clicked, this, [this] { MapControl->SetMode(12); });
    connect(SpeedButton16, &QToolButton::clicked, this,
            [this] { MapControl->SetMode(SpeedButton16->isChecked() ? 14 : 13); });
    connect(SpeedButton17, &QToolButton::clicked, this, [this] { MapControl->SetMode(3); });
    connect(SpeedButton18, &QToolButton::clicked, this, [this] { MapControl->SetMode(8); });
    connect(SpeedButton19, &QToolButton::clicked, this, [this] { SpeedButton19Click(); });
    return page;
}

QWidget *TMapWin::buildCodePage()
{
    auto *page = new QWidget;
    auto *panel2 = new QWidget(page);
    auto *row = toolRow(panel2);
    SpeedButton1 = speedButton(panel2, row, QString(), QStringLiteral("Применить"));
    SpeedButton3 = speedButton(panel2, row, QString(), QStringLiteral("Сохранить в файл"));
    SpeedButton4 = speedButton(panel2, row, QString(), QStringLiteral("Загрузить из файла"));
    for (QToolButton *button : {SpeedButton1, SpeedButton3, SpeedButton4})
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addStretch();
    CodeEditor = new TKivQuillpad(page);
    // Entering the tool bar hands the keyboard to the editor.
    panel2->setFocusPolicy(Qt::StrongFocus);
    panel2->setFocusProxy(CodeEditor);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel2);
    layout->addWidget(CodeEditor, 1);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    return page;
}

QWidget *TMapWin::buildDesignerPage()
{
    Designer = new TFormDesigner(*this);
    FormCodeEditor = Designer->FormCodeEditor;
    return Designer;
}

void TMapWin::placeAtStart()
{
    int mainHeight = 0;
    if (TQuillpad *main = Environment::instance().main) mainHeight = placement::FrameHeight(*main);
    int objectsWidth = 0;
    if (QWidget *objects = Environment::instance().objects().window())
        objectsWidth = objects->width() + vcl::FrameMargins(*objects).left() + vcl::FrameMargins(*objects).right();
    const QRect screen = availableScreen();
    placement::SetFrameGeometry(*this, placement::EditorInitialBounds(screen, mainHeight, objectsWidth), screen);
}

void TMapWin::FormCreate()
{
    placeAtStart();
    setErrorBoxHeight(1);
    CodeEditor->set_Language(-1);
    FormCodeEditor->set_Language(kLanguageMarkup);
    show();
}

QRect TMapWin::availableScreen() const
{
    return placement::AvailableScreen(this);
}

TMapDocument *TMapWin::document() const
{
    return MapControl->Document();
}

int TMapWin::errorBoxHeight() const
{
    return Splitter1->sizes().value(1);
}

void TMapWin::setErrorBoxHeight(int height)
{
    const int total = qMax(Splitter1->height(), height + 1);
    Splitter1->setSizes({total - height, height});
}

void TMapWin::setPageVisible(int page, bool visible)
{
    PageControl1->setTabVisible(page, visible);
}

bool TMapWin::isPageVisible(int page) const
{
    return PageControl1->isTabVisible(page);
}

void TMapWin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Environment &env = Environment::instance();
    if (env.main) env.main->setEditorChecked(true);
    if (env.splash) env.splash->close();
    if (QWidget *inspector = env.inspector().window()) inspector->show();
    if (QWidget *objects = env.objects().window()) objects->show();
}

void TMapWin::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (TQuillpad *main = Environment::instance().main) main->setEditorChecked(false);
}

void TMapWin::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The window system's maximise button gives the window's own maximise, which keeps to
    // the strip below the main window (and, while they show, between the tool windows).
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized)) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMaximized);
            ToggleMaximized();
        });
    }
}

void TMapWin::wheelEvent(QWheelEvent *event)
{
    MapControl->MouseWheel(event->angleDelta().y());
    event->ignore();
}

void TMapWin::showPage(int page)
{
    if (PageControl1->currentIndex() == page) pageShown(page);
    else PageControl1->setCurrentIndex(page);
}

void TMapWin::pageShown(int index)
{
    TQuillpad *main = Environment::instance().main;
    if (!main || !main->Shown) return;
    static constexpr InspectorTool::Panel panels[] = {InspectorTool::MapInspectorsPanel,
                                                        InspectorTool::TreePanel,
                                                        InspectorTool::DesignerPanel};
    if (index >= 0 && index < 3) Environment::instance().inspector().ShowPanel(panels[index]);
}

void TMapWin::onEditorEvent(int code)
{
    TMapPage *page = MapControl->currentPage();
    if (code == 28 && page) SpeedButton19->setChecked(page->BackgroundPicture().Visible != 0);
    if (code == 29) SpeedButton18->setChecked(MapControl->TileBackground());
}

// ---- Scale ----

void TMapWin::ScaleBoxSelect()
{
    TMapPage *page = MapControl->currentPage();
    if (!page) return;
    page->set_Scale(rtl::atol32(cp1251::fromQString(ScaleBox->currentText())));
    MapControl->Paint();
}

void TMapWin::selectScaleEntry(int index)
{
    ScaleBox->setCurrentIndex(index);
    ScaleBoxSelect();
}

void TMapWin::SpeedButton11Click()
{
    if (!MapControl->currentPage()) return;
    selectScaleEntry(ScaleBox->findText(QStringLiteral("100")));
}

void TMapWin::SpeedButton12Click()
{
    if (!MapControl->currentPage()) return;
    const int index = ScaleBox->currentIndex();
    // A typed value that is no entry has no smaller neighbour.
    if (index > 0) selectScaleEntry(index - 1);
}

void TMapWin::SpeedButton13Click()
{
    if (!MapControl->currentPage()) return;
    const int index = ScaleBox->currentIndex();
    if (index + 1 != ScaleBox->count()) selectScaleEntry(index + 1);
}

void TMapWin::SpeedButton19Click()
{
    TMapPage *page = MapControl->currentPage();
    if (!page) return;
    page->BackgroundPicture().Visible = SpeedButton19->isChecked() ? 1 : 0;
    MapControl->Paint();
}

// ---- Code page ----

void TMapWin::OpenFunction(int index)
{
    TMapFunctions *functions = document()->scriptData()->Functions();
    if (!functions->get_Items(index)) return;
    // Code typed on the code page is never dropped by opening another function.
    if (hasUnappliedCode()) SpeedButton1Click();
    const TMapFunction *function = functions->get_Items(index);
    CodeEditor->set_Title(function->HeaderText(functions->language()));
    CodeEditor->set_SubTitle(function->FooterText(functions->language()));
    CodeEditor->set_Body(function->Body);
    shownBody_ = CodeEditor->get_Body();
    CurrentFunction = function->Name;
    PageControl1->setCurrentIndex(CodePageIndex);
}

bool TMapWin::hasUnappliedCode() const
{
    const TMapFunctions *functions = document()->scriptData()->Functions();
    return functions->get_Items(functions->IndexOfName(CurrentFunction)) && CodeEditor->get_Body() != shownBody_;
}

bool TMapWin::hasUnappliedWork() const
{
    return hasUnappliedCode() || Designer->HasUnappliedChanges();
}

void TMapWin::finishEditing()
{
    Designer->FinishGridEdits();
}

void TMapWin::applyUnappliedWork()
{
    finishEditing();
    if (hasUnappliedCode()) SpeedButton1Click();
    if (Designer->HasUnappliedChanges()) Designer->SpeedButton2Click();
}

void TMapWin::SpeedButton1Click()
{
    TMapFunctions *functions = document()->scriptData()->Functions();
    TMapFunction *function = functions->get_Items(functions->IndexOfName(CurrentFunction));
    if (!function) return;
    function->set(&TMapFunction::Body, CodeEditor->get_Body());
    shownBody_ = function->Body;
    Environment::instance().objects().RepaintFunctionList();
}

void TMapWin::warn(const char *captionUtf8, const std::string &text) const
{
    dialogs_.MsgBox(cp1251::fromUtf8(captionUtf8), text, "ICONWARNING");
}

void TMapWin::SpeedButton3Click()
{
    const std::string body = CodeEditor->get_Body();
    if (body.empty()) return;
    const int language = CodeEditor->get_Language();
    const QString chosen = fileDialogs.saveFileName(codefile::FilterFor(language));
    if (chosen.isEmpty()) return;
    const std::string text = CodeEditor->get_CodeComplete();
    const QString fileName = codefile::ExportFileName(chosen, language);
    // The old file is replaced only by a complete new one; the message says what went wrong.
    if (QString reason; !files::writeFileAtomically(fileName, QByteArrayView(text.data(), qsizetype(text.size())), &reason))
        warn("Ошибка записи в файл",
             cp1251::fromUtf8("Ошибка создания файла ") + cp1251::fromQString(fileName) + ": " +
                 cp1251::fromQString(reason));
}

void TMapWin::SpeedButton4Click()
{
    const int language = CodeEditor->get_Language();
    const QString fileName = fileDialogs.openFileName(codefile::FilterFor(language));
    if (fileName.isEmpty()) return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        warn("Ошибка открытия файла",
             cp1251::fromUtf8("Ошибка загрузки файла ") + cp1251::fromQString(fileName));
        return;
    }
    const QByteArray bytes = file.read(codefile::kImportLimit);
    if (bytes.size() >= codefile::kImportLimit) {
        warn("Ошибка загрузки файла", cp1251::fromUtf8("Слишком большой файл!"));
        return;
    }
    const codefile::ImportResult result =
        codefile::ImportBody(std::string_view(bytes.constData(), size_t(bytes.size())), language);
    switch (result.status) {
    case codefile::ImportStatus::Ok:
        CodeEditor->set_Body(result.body);
        break;
    case codefile::ImportStatus::FormatError:
        warn("Неверный формат", codefile::FormatErrorText(language));
        break;
    case codefile::ImportStatus::NoHeaderLine:
    case codefile::ImportStatus::LanguageWithoutRule:
        break;
    }
}

// ---- Error box ----

void TMapWin::ErrorBoxDblClick()
{
    const QListWidgetItem *item = ErrorBox->currentItem();
    if (!item || !item->isSelected()) return;
    const std::string line = cp1251::fromQString(item->text());
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    const std::string name = line.substr(0, colon);
    const std::string rest = line.substr(colon + 1);
    const size_t second = rest.find(':');
    const std::string lineText = second == std::string::npos ? std::string() : rest.substr(0, second);
    const int index = document()->scriptData()->Functions()->IndexOfName(name);
    if (index < 0) return;
    Environment::instance().objects().SelectFunction(name);
    OpenFunction(index);
    CodeEditor->set_MarkLine(rtl::atol32(lineText));
}

// ---- Own maximise ----

void TMapWin::ToggleMaximized()
{
    if (WindowState == 1) {
        normalBounds_ = geometry();
        QRect mainBounds;
        if (TQuillpad *main = Environment::instance().main) mainBounds = main->frameGeometry();
        placement::SetFrameGeometry(*this, placement::EditorMaximizedBounds(availableScreen(), mainBounds),
                                    availableScreen());
        Environment &env = Environment::instance();
        if (QWidget *inspector = env.inspector().window()) inspector->close();
        if (QWidget *objects = env.objects().window()) objects->close();
        WindowState = 2;
    } else {
        setGeometry(normalBounds_);
        WindowState = 1;
    }
}

void TMapWin::FitMaximized()
{
    if (WindowState != 2) return;
    Environment &env = Environment::instance();
    std::optional<QRect> inspector, objects;
    if (QWidget *w = env.inspector().window(); w && w->isVisible()) inspector = w->frameGeometry();
    if (QWidget *w = env.objects().window(); w && w->isVisible()) objects = w->frameGeometry();
    const int mainHeight = env.main ? placement::FrameHeight(*env.main) : 0;
    placement::SetFrameGeometry(*this, placement::EditorFittedBounds(availableScreen(), mainHeight, inspector, objects),
                                availableScreen());
}
