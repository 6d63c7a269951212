#include "mapctl/toolwindows/TNodeEdit.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapObject.h"
#include "platform/gdi/Dc.h"
#include "platform/text/Cp1251.h"
#include "platform/text/Numeric.h"
#include "platform/vcl/NarrowFace.h"
#include "platform/vcl/VclColor.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QMenu>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr COLORREF Black = 0x000000;
constexpr COLORREF Grey = 0x7F7F7F;
constexpr COLORREF Red = 0x0000FF;
constexpr COLORREF Green = 0x00FF00;
constexpr COLORREF Blue = 0xFF0000;
constexpr COLORREF Dark = 0x3F3F3F;

const gdi::Font WindowFont{"MS Sans Serif", -11, 400};
const gdi::Font BoldFont{"MS Sans Serif", -11, 700};

constexpr std::uint8_t RoleBits = nfSource | nfBound;

void pen(gdi::Dc &dc, COLORREF color, int width) { dc.SelectPen({gdi::PenStyle::Solid, width, color}); }
void brush(gdi::Dc &dc, COLORREF color) { dc.SelectBrush(gdi::Brush::solid(color)); }
void line(gdi::Dc &dc, std::initializer_list<gdi::Point> points)
{
    dc.MoveTo(points.begin()->x, points.begin()->y);
    for (auto p = points.begin() + 1; p != points.end(); ++p) dc.LineTo(p->x, p->y);
}
void textCentredAt(gdi::Dc &dc, int x, int y, const char *utf8)
{
    const std::string text = cp1251::fromUtf8(utf8);
    dc.TextOut(x - dc.GetTextExtent(text).cx / 2, y, text);
}
bool inside(int v, int low, int high) { return low < v && v < high; }

// The role after `flags` in the cycle neither -> source -> bound -> neither.
std::uint8_t nextRole(std::uint8_t flags)
{
    if (flags & nfSource) return std::uint8_t((flags & ~nfSource) | nfBound);
    if (flags & nfBound) return std::uint8_t(flags & ~RoleBits);
    return std::uint8_t((flags | nfSource) & ~nfBound);
}

// Draws the bound object scaled into the 60 x 60 square at (35, 55), clipped to its round
// corners.
void drawBoundObject(gdi::Dc &dc, const TMapObject &object)
{
    const std::int64_t w = std::int64_t(object.width()) + 2, h = std::int64_t(object.height()) + 2;
    double zoom = 100;
    std::int64_t left, top;
    if (w <= 60 && h <= 60) {
        left = 35 + (60 - w) / 2;
        top = 55 + (60 - h) / 2;
    } else {
        // A real zoom: in whole percent, any object over 60 points would get zoom 0.
        zoom = 60.0 / double(std::max(w, h)) * 100.0;
        if (w > h) {
            left = 35;
            top = 55 + std::int64_t((60 - double(h) * zoom / 100) / 2);
        } else {
            top = 55;
            left = 35 + std::int64_t((60 - double(w) * zoom / 100) / 2);
        }
    }
    const std::int32_t ox = num::clampToI32(object.x() - std::int64_t(double(left) * 100 / zoom));
    const std::int32_t oy = num::clampToI32(object.y() - std::int64_t(double(top) * 100 / zoom));
    const int saved = dc.SaveDC();
    toolwindows::ClipToRoundRect(dc, 35, 55, 95, 115, 10);
    object.Draw(dc, ox, oy, dc.size().cx, dc.size().cy, zoom);
    dc.RestoreDC(saved);
}

} // namespace

namespace {

Qt::WindowFlags nodeEditFlags(bool parented)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (parented) flags |= Qt::FramelessWindowHint;
    return flags;
}

} // namespace

TNodeEdit::TNodeEdit(QWidget *parent) : window_(new toolwindows::ToolForm(nodeEditFlags(parent), parent))
{
    window_->setWindowTitle(QString::fromUtf8("Свойства узла"));
    window_->setGeometry(10, 50, FullWidth, FormHeight);
    window_->onPaint = [this](gdi::Dc &dc) { FormPaint(dc); };
    window_->onMouseDown = [this](Qt::MouseButton, int x, int y) { FormMouseDown(x, y); };
    window_->onDeactivate = [this] { FormDeactivate(); };

    blocked_ = new QCheckBox(QString::fromUtf8("Заблокирован"), window_.get());
    // The box keeps its laid-out width where the caption fits it, and grows only as far as
    // the caption needs.
    vcl::UseNarrowFace(*blocked_);
    const QSize box = blocked_->sizeHint();
    blocked_->setGeometry(10, FormHeight - 20, std::max(105, box.width()), box.height());
    QObject::connect(blocked_, &QCheckBox::clicked, [this] { BlockedClick(); });

    linkMenu_ = std::make_unique<QMenu>();
    auto *group = new QActionGroup(linkMenu_.get());
    group->setExclusive(true);
    for (int type : {ltNop, ltAnd, ltOr}) {
        static const char *const names[] = {"NOP", "AND", "OR"};
        QAction *item = linkMenu_->addAction(QString::fromLatin1(names[type]));
        item->setCheckable(true);
        item->setData(type);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, [this, type] { LinkTypeClick(type); });
    }
}

TNodeEdit::~TNodeEdit()
{
    if (window_) window_->onDeactivate = nullptr;
}

QWidget *TNodeEdit::window() const
{
    return window_.get();
}

QCheckBox *TNodeEdit::blockedBox() const
{
    return blocked_.data();
}

QImage TNodeEdit::render() const
{
    return window_ ? window_->render() : QImage();
}

int TNodeEdit::clientHeight() const
{
    return window_ ? window_->height() : FormHeight;
}

void TNodeEdit::Show(TMapCommNode *node, int x, int y)
{
    if (!node || !window_) return;
    node_ = ComPtr<TMapCommNode>(node);
    window_->setWindowTitle(QString::fromUtf8("Свойства узла ") + QString::number(node->index()));
    window_->resize(node->get_LinksCount() > 0 ? FullWidth : NarrowWidth, FormHeight);
    const QPoint at(x, y);
    window_->move(toolwindows::KeepOnScreen(at, window_->frameGeometry().size(), toolwindows::ScreenAt(at)));
    blocked_->setChecked(node->has(nfBlocked));
    window_->show();
    window_->raise();
    window_->activateWindow();
    window_->update();
}

TMapComm *TNodeEdit::linkedComm(const TMapCommLink &link) const
{
    const TMapCommLevels *levels = node_->levels();
    const TMapComms *layer = levels ? levels->get_Layer(link.level) : nullptr;
    return layer ? layer->get_CommObject(link.comm) : nullptr;
}

// ---- Painting ---------------------------------------------------------------------------------

void TNodeEdit::FormPaint(gdi::Dc &dc)
{
    dc.FillRect({0, 0, dc.size().cx, dc.size().cy}, gdi::Brush::solid(vcl::ColorToRGB(vcl::clBtnFace)));
    if (!node_) return;
    dc.SelectFont(WindowFont);
    dc.SetBkMode(gdi::BkMode::Transparent);
    drawRole(dc);
    drawSymbol(dc);
    if (node_->get_LinksCount() > 0) drawLinks(dc);
}

void TNodeEdit::drawRole(gdi::Dc &dc)
{
    const TMapCommNode &node = *node_;
    if (node.has(nfSource)) {
        pen(dc, Black, 1);
        brush(dc, Grey);
        dc.Rectangle(5, 65, 85, 85);
        dc.Rectangle(5, 90, 85, 110);
        for (int i = 0; i < 8; ++i) {
            const std::uint32_t bit = 1u << (31 - i);
            const int left = 10 * i + 6, right = 10 * i + 14;
            brush(dc, Green);
            if (node.activeColor() & bit)
                dc.Rectangle(left, 67, right, 73);
            else
                dc.Rectangle(left, 77, right, 83);
            brush(dc, Red);
            if (node.passiveColor() & bit)
                dc.Rectangle(left, 92, right, 98);
            else
                dc.Rectangle(left, 102, right, 108);
        }
        brush(dc, node.activeColor() & 0xFFFFFF);
        dc.Rectangle(90, 65, 130, 85);
        brush(dc, node.passiveColor() & 0xFFFFFF);
        dc.Rectangle(90, 90, 130, 110);
        pen(dc, Red, 3);
        line(dc, {{65, 50}, {65, 40}, {70, 45}});
        line(dc, {{65, 40}, {60, 45}});
    } else if (node.has(nfBound)) {
        pen(dc, Black, 1);
        brush(dc, Grey);
        toolwindows::RoundRect(dc, 33, 53, 97, 117, 10);
        // A binding that names no object of the page counts as none.
        if (const TMapObject *object = node.get_MapObject()) {
            drawBoundObject(dc, *object);
        } else {
            const int height = dc.GetTextExtent("A").cy;
            textCentredAt(dc, 65, 60, "Нет");
            textCentredAt(dc, 65, 60 + height, "связи c");
            textCentredAt(dc, 65, 60 + 2 * height, "картой");
        }
        pen(dc, Green, 3);
        line(dc, {{65, 40}, {65, 50}, {70, 45}});
        line(dc, {{65, 50}, {60, 45}});
    } else {
        pen(dc, Grey, 3);
        line(dc, {{60, 45}, {70, 55}});
        line(dc, {{60, 55}, {70, 45}});
    }
}

void TNodeEdit::drawSymbol(gdi::Dc &dc)
{
    const TMapCommNode &node = *node_;
    pen(dc, Blue, 3);
    brush(dc, node.has(nfSource) ? Red : node.has(nfBound) ? Green : Grey);
    dc.Ellipse(50, 10, 80, 40);
    line(dc, {{50, 25}, {40, 25}});
    line(dc, {{80, 25}, {90, 25}});
    if (node.has(nfConducting))
        line(dc, {{55, 25}, {75, 25}});
    else
        line(dc, {{65, 15}, {65, 35}});
    const TMapComm *comm = node.comm();
    const int index = comm ? comm->IndexOfNode(&node) : -1;
    if (comm && index > 0 && index < comm->get_NodesCount() - 1) line(dc, {{30, 10}, {40, 25}, {30, 40}});
    pen(dc, Blue, 2);
    brush(dc, node.get_LinksCount() > 0 ? Green : Red);
    dc.Ellipse(90, 20, 100, 30);
}

void TNodeEdit::drawLinks(gdi::Dc &dc)
{
    const TMapCommNode &node = *node_;
    const int height = clientHeight();
    const int middle = (height - 10) / 2;

    dc.SelectFont(BoldFont);
    dc.SetBkMode(gdi::BkMode::Opaque);
    dc.SetBkColor(vcl::ColorToRGB(vcl::clBtnFace));
    const std::string title = cp1251::fromUtf8("Объединение узлов");
    dc.TextOut((160 - dc.GetTextExtent(title).cx) / 2 + 140, 5, title);
    dc.SelectFont(WindowFont);
    dc.SetBkMode(gdi::BkMode::Transparent);

    pen(dc, Black, 1);
    brush(dc, Grey);
    toolwindows::RoundRect(dc, 140, 25, 300, height - 5, 10);
    const gdi::Point joint[] = {{100, 25}, {140, 35}, {140, 45}};
    dc.Polygon(joint);
    pen(dc, Grey, 1);
    line(dc, {{140, 35}, {140, 45}});

    // The linked comms around the node, which lands at (220, middle + 5).
    const int saved = dc.SaveDC();
    toolwindows::ClipToRoundRect(dc, 141, 26, 300, height - 5, 10);
    dc.FillRect({0, 0, dc.size().cx, dc.size().cy}, gdi::Brush::solid(Grey));
    const std::int32_t ox = num::clampToI32(std::int64_t(node.x()) - 220);
    const std::int32_t oy = num::clampToI32(std::int64_t(node.y()) - middle - 5);
    for (const TMapCommLink &link : node.links())
        if (const TMapComm *comm = linkedComm(link)) comm->Draw(dc, ox, oy, dc.size().cx, dc.size().cy, 100);
    dc.RestoreDC(saved);

    pen(dc, Black, 1);
    brush(dc, Dark);
    dc.Ellipse(215, middle, 225, middle + 10);
}

// ---- Editing ----------------------------------------------------------------------------------

void TNodeEdit::FormMouseDown(int x, int y)
{
    if (!node_ || !window_) return;
    TMapCommNode &node = *node_;
    // Every area is tested against the node as it was before the click, and the first one
    // hit is the only change: a click where the role arrow meets the object square cycles
    // the role and does not bind as well.
    const std::uint8_t flags = node.Flags();
    const bool source = flags & nfSource;
    if (inside(x, 50, 80) && inside(y, 10, 40)) {
        node.setFlags(std::uint8_t(flags ^ nfConducting));
    } else if (inside(x, 60, 70) && inside(y, 40, 55)) {
        node.setFlags(nextRole(flags));
    } else if ((flags & nfBound) && inside(x, 35, 95) && inside(y, 53, 113)) {
        if (node.get_MapObject())
            node.setBinding({});
        else
            node.FindBinding();
    } else if (source && inside(x, 90, 130) && inside(y, 65, 85)) {
        if (!editColor(true)) return;
    } else if (source && inside(x, 90, 130) && inside(y, 90, 110)) {
        if (!editColor(false)) return;
    } else if (source && inside(x, 5, 85) && (inside(y, 65, 85) || inside(y, 90, 110))) {
        const std::uint32_t bit = 1u << (31 - (x - 5) / 10);
        if (inside(y, 65, 85))
            node.setActiveColor(node.activeColor() ^ bit);
        else
            node.setPassiveColor(node.passiveColor() ^ bit);
    } else if (inside(x, 140, 300) && inside(y, 25, clientHeight() - 10)) {
        openLinkMenu(x, y);
    }
    // The colour dialog may have outlived the window (its owner went meanwhile).
    if (window_) window_->update();
}

bool TNodeEdit::editColor(bool active)
{
    TMapCommNode &node = *node_;
    const std::uint32_t color = active ? node.activeColor() : node.passiveColor();
    askingColor_ = true;
    const std::optional<COLORREF> chosen = askColor ? askColor(color & 0xFFFFFF, window_.get()) : std::nullopt;
    askingColor_ = false;
    // The dialog may have outlived the node's window (the host closed it meanwhile).
    if (!chosen || !node_ || !window_) return false;
    const std::uint32_t value = (color & 0xFF000000u) | (*chosen & 0xFFFFFFu);
    active ? node.setActiveColor(value) : node.setPassiveColor(value);
    return true;
}

void TNodeEdit::openLinkMenu(int x, int y)
{
    const TMapCommNode &node = *node_;
    const int middle = (clientHeight() - 10) / 2;
    const std::int32_t px = num::clampToI32(std::int64_t(node.x()) + x - 220);
    const std::int32_t py = num::clampToI32(std::int64_t(node.y()) + y - middle - 5);
    for (int i = 0; i < node.get_LinksCount(); ++i) {
        const TMapCommLink &link = *node.GetLink(i);
        const TMapComm *comm = linkedComm(link);
        if (!comm || !comm->HitTest(px, py)) continue;
        linkMenuTag_ = i;
        for (QAction *item : linkMenu_->actions()) item->setChecked(item->data().toInt() == link.type);
        linkMenu_->popup(window_->mapToGlobal(QPoint(x, y)));
        return;
    }
}

void TNodeEdit::LinkTypeClick(int type)
{
    if (!node_) return;
    TMapCommNode &node = *node_;
    if (!node.GetLink(linkMenuTag_)) return;
    // Links are kept in order and the model only adds and removes them: put the list back
    // with the one type changed.
    std::vector<TMapCommLink> links(node.links().begin(), node.links().end());
    links[size_t(linkMenuTag_)].type = type;
    node.ClearLinks();
    for (const TMapCommLink &link : links) node.AddLink(link.level, link.comm, link.node, link.type);
}

void TNodeEdit::BlockedClick()
{
    if (!node_ || !window_) return;
    const std::uint8_t flags = node_->Flags();
    node_->setFlags(std::uint8_t(blocked_->isChecked() ? flags | nfBlocked : flags & ~nfBlocked));
    window_->update();
}

void TNodeEdit::FormDeactivate()
{
    if (!node_ || askingColor_ || linkMenu_->isVisible()) return;
    const ComPtr<TMapCommNode> node = std::exchange(node_, nullptr);
    linkMenuTag_ = -1;
    if (window_) window_->hide();
    // A node deleted while the editor was open belongs to no network any more.
    if (TMapCommLevels *levels = node->levels()) levels->BuildModel();
    if (OnClosed) OnClosed();
}
