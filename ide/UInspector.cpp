#include "ide/UInspector.h"
#include "ide/WindowPlacement.h"

#include "ide/DesignerGrids.h"
#include "ide/DescriptionPane.h"
#include "ide/Environment.h"
#include "ide/UMapForm.h"
#include "ide/UQuillpad.h"
#include "ide/UStartWin.h"
#include "ide/designer/TFormDesigner.h"
#include "scriptbase/TKivDesignLib.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/BorderStyle.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QColor fromColorRef(std::uint32_t color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The five member icons: method, read-write, write-only and read-only property, interface.
QIcon memberIcon(int image)
{
    static const char letters[] = {'M', 'P', 'W', 'R', 'I'};
    static const std::uint32_t colors[] = {0xC06000, 0x008000, 0x0060C0, 0x606060, 0x800080};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(fromColorRef(colors[image]));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(1, 1, 14, 14, 3, 3);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QLatin1Char(letters[image])));
    return QIcon(pixmap);
}

QFrame *lowered(QWidget *owner)
{
    auto *frame = new QFrame(owner);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    return frame;
}

} // namespace

TInspector::TInspector(QWidget *owner, MessageSink message, const QString &resource)
    : QWidget(owner, vcl::ToolWindowBorder), message_(std::move(message))
{
    if (!message_)
        message_ = [this](const QString &text) {
            QMessageBox::information(this, QStringLiteral("Kiv Quillpad"), text);
        };
    setWindowTitle(QStringLiteral("Inspector"));
    // Hints show while another window of the program is the active one, as the class library's do.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    Panel1 = new QSplitter(Qt::Vertical, this);
    TreeView1 = new QTreeWidget(Panel1);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Memo1 = new QTextEdit(Panel1);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);

    Panel2 = new TDesignerGrids(this);
    Panel3 = new QSplitter(Qt::Vertical, this);
    Panel4 = lowered(Panel3);
    Panel5 = lowered(Panel3);
    for (QWidget *panel : {Panel1, static_cast<QWidget *>(Panel2), Panel3}) layout->addWidget(panel);
    Panel2->hide();
    Panel3->hide();

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    FormCreate(resource);
}

TInspector::~TInspector()
{
    if (&Environment::instance().inspector() == this) Environment::instance().setInspector(nullptr);
}

void TInspector::FormCreate(const QString &resource)
{
    Environment &env = Environment::instance();
    if (env.splash) env.splash->repaint();
    ShowDesignLib(nullptr);
    const int mainHeight = env.main ? placement::FrameHeight(*env.main) : 0;
    const QRect screen = placement::AvailableScreen(this);
    placement::SetFrameGeometry(*this, placement::InspectorBounds(screen, mainHeight), screen);
    FormDestroy();
    if (env.splash) env.splash->Gauge()->setProgress(0);
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        message_(QStringLiteral("Ошибка создания описания интерфейсов Strada"));
    } else {
        description_ = file.readAll();
    }
    LoadTree(0);
}

void TInspector::FormDestroy()
{
    TreeView1->clear();
    tree_.clear();
    Memo1->clear();
}

void TInspector::LoadTree(int kind)
{
    if (kind == 0) {
        if (TStartForm *splash = Environment::instance().splash)
            splash->Gauge()->setMaxValue(int(description_.size()));
        parse(std::string_view(description_.constData(), std::size_t(description_.size())), true);
    } else if (kind == -1) {
        parse({}, false);
    }
    Memo1->clear();
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
}

void TInspector::LoadDictionary(const std::string &text)
{
    FormDestroy();
    parse(objectmodel::DictionaryToDescription(text), false);
}

void TInspector::parse(std::string_view text, bool driveGauge)
{
    const std::size_t firstNew = tree_.size();
    TStartForm *splash = driveGauge ? Environment::instance().splash : nullptr;
    objectmodel::ParseDescription(text, tree_, [splash](int length) {
        if (splash) splash->Gauge()->AddProgress(length);
    });
    for (std::size_t i = firstNew; i < tree_.size(); ++i) addItem(*tree_[i], nullptr);
}

void TInspector::addItem(const SyntaxNode &node, QTreeWidgetItem *parent)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    item->setText(0, cp1251::toQString(node.caption));
    item->setIcon(0, memberIcon(node.image));
    item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(&node)));
    for (const auto &child : node.children) addItem(*child, item);
}

const SyntaxNode *TInspector::nodeOf(const QTreeWidgetItem *item) const
{
    return item ? reinterpret_cast<const SyntaxNode *>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void TInspector::TreeView1Change()
{
    const SyntaxNode *node = nodeOf(TreeView1->currentItem());
    if (!node) return;
    Memo1->clear();
    Memo1->setLineWrapMode(QTextEdit::NoWrap);
    const DescriptionPane pane = DescriptionPane::of(*node);
    Memo1->setPlainText(pane.text);
    QTextCursor cursor(Memo1->document());
    for (const DescriptionPane::Span &span : pane.spans) {
        cursor.setPosition(span.start);
        cursor.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setForeground(fromColorRef(span.color));
        cursor.mergeCharFormat(format);
    }
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
}

void TInspector::ShowDesignLib(TKivDesignLib *table)
{
    Panel2->ShowDesignLib(table);
}

TKivDesignLib *TInspector::CurrentDesignLib() const
{
    return Panel2->CurrentDesignLib();
}

void TInspector::FollowDesigner(TFormDesigner &designer)
{
    connect(&designer, &TFormDesigner::designLibShown, this, &TInspector::ShowDesignLib);
    connect(&designer, &TFormDesigner::designLibReleasing, Panel2, &TDesignerGrids::ReleaseDesignLib);
    connect(&designer, &TFormDesigner::gridEditsFinishing, Panel2, &TDesignerGrids::FinishEditing);
    // The selection frame follows the values the grids wrote.
    Panel2->OnShown = [designer = QPointer<TFormDesigner>(&designer)] {
        if (designer) designer->RepaintDesigner();
    };
}

void TInspector::ShowPanel(Panel panel)
{
    Panel1->setVisible(panel == TreePanel);
    Panel2->setVisible(panel == DesignerPanel);
    Panel3->setVisible(panel == MapInspectorsPanel);
}

QWidget *TInspector::PropertyPanel() { return Panel4; }
QWidget *TInspector::LayerPanel() { return Panel5; }

void TInspector::visibilityChanged(bool shown)
{
    Environment &env = Environment::instance();
    if (env.main && env.main->InspectorItem) env.main->InspectorItem->setChecked(shown);
    if (env.editor) env.editor->FitMaximized();
}

void TInspector::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    visibilityChanged(true);
}

void TInspector::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    visibilityChanged(false);
}

void TInspector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Memo1->viewport()->update();
}
