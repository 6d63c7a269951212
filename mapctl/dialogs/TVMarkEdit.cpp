#include "mapctl/dialogs/TVMarkEdit.h"

#include "docmodel/TMapFigure.h"
#include "docmodel/TMapMark.h"
#include "platform/vcl/FormPosition.h"
#include "mapctl/dialogs/DialogGlyphs.h"
#include "platform/gdi/Dc.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <cstdlib>

namespace {

constexpr COLORREF CanvasColor = 0x7F7F7F;
constexpr std::int32_t White = 0xFFFFFF;

} // namespace

// ---- ColorPanel -------------------------------------------------------------------------------

ColorPanel::ColorPanel(QWidget *parent, std::int32_t color) : QWidget(parent), color_(color) {}

void ColorPanel::setColor(std::int32_t color)
{
    color_ = color;
    update();
}

void ColorPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), color_ == kNoColor ? QColor(Qt::white) : gdi::ToQColor(COLORREF(color_) & 0xFFFFFF));
    if (color_ == kNoColor) {
        p.setPen(QPen(QColor(0xD0, 0, 0), 2));
        p.drawLine(r.bottomLeft(), r.topRight());
    }
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(r);
}

void ColorPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onClick) onClick();
}

// ---- TVMarkEdit -------------------------------------------------------------------------------

TVMarkEdit::TVMarkEdit(QWidget *parent)
    : ZoomCanvasDialog(parent, "Редактор значка", QSize(219, 217))
{
    toolwindows::ToolForm *canvas = this->canvas();
    canvas->onPaint = [this](gdi::Dc &dc) { CanvasPaint(dc); };
    canvas->onMouseDown = [this](Qt::MouseButton button, int x, int y) { CanvasMouseDown(button, x, y); };
    canvas->onMouseMove = [this](Qt::MouseButtons buttons, int x, int y) { CanvasMouseMove(buttons, x, y); };
    canvas->onMouseUp = [this](Qt::MouseButton, int, int) { CanvasMouseUp(); };

    struct Tool {
        const char *name;
        int x, y;
        const char *hint;
    };
    // By figure type; 0 is the selection tool.
    const Tool tools[7] = {{"TBSelect", 167, 0, "Очистить объект"},  {"TBLine", 191, 0, "Прямая линия"},
                           {"TBRect", 167, 24, "Прямоугольник"},     {"TBEllipse", 167, 48, "Эллипс"},
                           {"TBRect1", 191, 24, "Четырехугольник"}, {"TBTriangle", 167, 72, "Треугольник"},
                           {"TBArc", 191, 48, nullptr}};
    auto *group = new QButtonGroup(this);
    for (int type = 0; type <= 6; ++type) {
        const Tool &t = tools[type];
        QToolButton *b = toolButton(this, t.name, t.x, t.y, type == 0 ? glyphs::select() : glyphs::figure(type), t.hint);
        b->setCheckable(true);
        group->addButton(b, type);
        connect(b, &QToolButton::clicked, this, [this] { TBSelectClick(); });
        tools_[type] = b;
    }
    tools_[0]->setChecked(true);
    clear_ = toolButton(this, "TBClear", 167, 109, glyphs::deleteFigure(), "Удалить фигуру");
    connect(clear_, &QToolButton::clicked, this, [this] { TBClearClick(); });
    // Shown as the form has it; it does nothing.
    clearMark_ = toolButton(this, "SpeedButton1", 191, 109, glyphs::clearMark(), "Очистить значек");

    width_ = new QSpinBox(this);
    width_->setObjectName(QStringLiteral("CSpinEdit1"));
    width_->setGeometry(168, 135, 45, 22);
    width_->setRange(1, 10);
    width_->setValue(1);
    width_->setToolTip(QString::fromUtf8("Толщина границы"));
    // A new value, and the edit's own text, which also reports the empty text that the spin
    // box keeps to itself.
    connect(width_, &QSpinBox::textChanged, this, [this] { CSpinEdit1Change(); });
    connect(width_->findChild<QLineEdit *>(), &QLineEdit::textChanged, this, [this] { CSpinEdit1Change(); });

    color1_ = new ColorPanel(this, 0x000000);
    color1_->setObjectName(QStringLiteral("Color1"));
    color1_->setGeometry(167, 160, 24, 24);
    color1_->setToolTip(QString::fromUtf8("Цвет контура"));
    color1_->onClick = [this] { Color1Click(color1_); };
    color2_ = new ColorPanel(this, White);
    color2_->setObjectName(QStringLiteral("Color2"));
    color2_->setGeometry(191, 160, 24, 24);
    color2_->setToolTip(QString::fromUtf8("Цвет заливки"));
    color2_->onClick = [this] { Color1Click(color2_); };
}

TVMarkEdit::~TVMarkEdit() = default;

void TVMarkEdit::Execute(TMapMark *mark)
{
    mark_ = ComPtr<TMapMark>(mark);
    canvas()->update();
    vcl::CentreOn(*this, nullptr); // in the middle of the screen
    exec();
    if (mark_) mark_->setSelectedFigure(-1);
    mark_.reset();
}

int TVMarkEdit::toolType() const
{
    for (int type = 1; type <= 6; ++type)
        if (tools_[type]->isChecked()) return type;
    return 0;
}

void TVMarkEdit::TBSelectClick()
{
    firstX_ = firstY_ = -1;
}

void TVMarkEdit::TBClearClick()
{
    if (mark_) mark_->DeleteFigure(mark_->selectedFigure());
    canvas()->update();
}

void TVMarkEdit::Color1Click(ColorPanel *panel)
{
    const std::int32_t shown = panel->color() == kNoColor ? White : panel->color();
    if (const std::optional<COLORREF> chosen = askColor(COLORREF(shown), this)) {
        const std::int32_t color = std::int32_t(*chosen & 0xFFFFFF);
        panel->setColor(color == White ? kNoColor : color);
        if (const TMapFigure *figure = mark_ ? mark_->GetFigure(mark_->selectedFigure()) : nullptr) {
            TMapFigure recoloured = *figure;
            recoloured.borderColor = color1_->color();
            recoloured.fillColor = color2_->color();
            mark_->SetFigure(mark_->selectedFigure(), recoloured);
        }
    }
    canvas()->update();
}

void TVMarkEdit::CSpinEdit1Change()
{
    if (width_->text().isEmpty()) {
        QLineEdit *edit = width_->findChild<QLineEdit *>();
        const QSignalBlocker block(edit);
        edit->setText(QStringLiteral("1"));
        width_->interpretText();
    }
    if (const TMapFigure *figure = mark_ ? mark_->GetFigure(mark_->selectedFigure()) : nullptr) {
        TMapFigure widened = *figure;
        widened.borderWidth = width_->value();
        mark_->SetFigure(mark_->selectedFigure(), widened);
    }
    canvas()->update();
}

void TVMarkEdit::CanvasPaint(gdi::Dc &dc)
{
    dc.FillRect({0, 0, dc.size().cx, dc.size().cy}, gdi::Brush::solid(CanvasColor));
    if (mark_) mark_->Draw(dc, panX(), panY(), zoom() * 100);
}

void TVMarkEdit::showFigure(int index)
{
    const TMapFigure *figure = mark_->GetFigure(index);
    if (!figure) return;
    color1_->setColor(figure->borderColor);
    color2_->setColor(figure->fillColor);
    // Showing the figure's width is no change of it.
    const QSignalBlocker block(width_);
    width_->setValue(figure->borderWidth);
}

void TVMarkEdit::addFigure(int type, QPoint f, QPoint p)
{
    // The second point, then points 2 and 3 by figure type.
    QPoint p2, p3;
    switch (type) {
    case ftQuadrilateral:
        p3 = {f.x(), p.y()};
        p2 = p;
        p = {p.x(), f.y()};
        break;
    case ftTriangle: p2 = {2 * f.x() - p.x(), p.y()}; break;
    case ftSector: p2 = p3 = {f.x() + std::abs(p.x() - f.x()) / 2, f.y() + std::abs(p.y() - f.y()) / 2}; break;
    default: break;
    }
    mark_->AddFigure(type, f.x(), f.y(), p.x(), p.y(), p2.x(), p2.y(), p3.x(), p3.y(), color1_->color(),
                     color2_->color(), width_->value());
}

void TVMarkEdit::CanvasMouseDown(Qt::MouseButton button, int x, int y)
{
    if (!mark_) return;
    const QPoint p = canvasPoint(x, y);
    TMapMark &mark = *mark_;
    if (mark.selectedFigure() < 0) mark.setSelectedFigure(mark.FigureAt(p.x(), p.y()));
    const TMapFigure *selected = mark.GetFigure(mark.selectedFigure());
    if (!selected || mark.HandleAt(p.x(), p.y()) != mark.selectedFigure()) {
        handle_ = 0;
        mark.setSelectedFigure(mark.FigureAt(p.x(), p.y()));
    } else {
        // The figure's own defining points, tested as the handle squares are.
        handle_ = -1;
        for (int i = 0; i < HandlePointCount(*selected); ++i)
            if (InHandleSquare(selected->p[i], p.x(), p.y())) {
                handle_ = i + 1;
                break;
            }
    }
    if (mark.selectedFigure() >= 0) showFigure(mark.selectedFigure());
    const int type = toolType();
    if (button == Qt::LeftButton && type != 0) {
        if (firstX_ == -1) {
            firstX_ = p.x();
            firstY_ = p.y();
        } else {
            addFigure(type, {firstX_, firstY_}, p);
            tools_[0]->setChecked(true);
            TBSelectClick();
        }
    }
    pressAt(x, y);
    canvas()->update();
}

void TVMarkEdit::CanvasMouseMove(Qt::MouseButtons buttons, int x, int y)
{
    if (buttons & Qt::RightButton) {
        pan(x, y);
        return;
    }
    const QPoint p = canvasPoint(x, y);
    if ((buttons & Qt::LeftButton) && handle_ >= 1 && handle_ <= 4 && mark_) {
        if (const TMapFigure *figure = mark_->GetFigure(mark_->selectedFigure())) {
            TMapFigure moved = *figure;
            moved.p[handle_ - 1] = {p.x(), p.y()};
            mark_->SetFigure(mark_->selectedFigure(), moved);
            canvas()->update();
        }
    }
    showPosition(x, y);
}

void TVMarkEdit::CanvasMouseUp()
{
    handle_ = 0;
}
