#include "mapctl/inspectors/TMapObjEdit.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TObjectParam.h"
#include "mapctl/inspectors/LayerDialogs.h"
#include "mapctl/inspectors/PictureDialog.h"
#include "mapctl/inspectors/PropertyText.h"
#include "platform/kivdialogs/DataBlock.h"
#include "platform/text/Cp1251.h"
#include "platform/text/RtlText.h"
#include "platform/vcl/OwnerDrawMenu.h"
#include "platform/vcl/ValueListEditor.h"
#include "platform/vcl/VclAlign.h"
#include "scriptbase/TXUMABitmap.h"
#include "scriptbase/VariantHelpers.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>

#include <array>

using vcl::ValueListEditor;

namespace {

constexpr int kMenuWidthIncrement = 20;
constexpr std::int32_t kFirstHiddenId = 1000000;

QString q(const std::string &cp1251Text) { return cp1251::toQString(cp1251Text); }
QString u(const char *utf8) { return QString::fromUtf8(utf8); }
std::string cp(const char *utf8) { return cp1251::fromUtf8(utf8); }

void message(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.exec();
}

const QStringList &horizontalItems()
{
    static const QStringList items{u("По центру"), u("По левому краю"), u("По правому краю")};
    return items;
}

const QStringList &verticalItems()
{
    static const QStringList items{u("По центру"), u("Вверх"), u("Вниз")};
    return items;
}

const QStringList &conductionItems()
{
    static const QStringList items{u("Двусторонняя"), u("Односторонняя")};
    return items;
}

const QStringList &yesNoItems()
{
    static const QStringList items{u("Нет"), u("Да")};
    return items;
}

// The names (value 1) of a mark library's objects, in library order.
QStringList objectMarkNames(const TMapObject &object)
{
    QStringList names;
    const TMapPage *page = object.page();
    const TMapObjects *library = page && page->document() ? page->document()->mapMarks() : nullptr;
    for (int i = 0; library && i < library->get_Count(); ++i)
        names << q(library->get_MapObject(i)->values()->GetValue(TMapObjects::ObjectName));
    return names;
}

QStringList commMarkNames(const TMapComm &comm)
{
    QStringList names;
    const TMapMarks *marks = comm.commMarks();
    for (int i = 0; marks && i < marks->get_Count(); ++i)
        names << q(marks->get_Items(i)->values()->GetValue(TMapMarks::kMarkName));
    return names;
}

QString itemOrEmpty(const QStringList &items, std::int64_t index)
{
    return index >= 0 && index < items.size() ? items[index] : QString();
}

} // namespace

TMapObjEdit::TMapObjEdit(QWidget *parent)
    : window_(new InspectorWindow(u("Редактор свойств"), parent)),
      params_(new ValueListEditor),
      props_(new ValueListEditor),
      menu_(new QMenu(window_)),
      pageControl_(new QTabWidget(window_))
{
    vcl::SetAlign(pageControl_, vcl::alClient);
    pageControl_->addTab(params_, u("Параметры"));
    pageControl_->addTab(props_, u("Свойства"));
    vcl::Realign(window_);
    params_->setTitleCaptions(u("Параметр"), u("Значение"));
    props_->setTitleCaptions(u("Свойство"), u("Значение"));
    for (ValueListEditor *grid : {params_, props_})
        QObject::connect(grid, &ValueListEditor::enterPressed, window_, [this] { GridKeyPress(); });
    QObject::connect(params_, &ValueListEditor::editButtonClicked, window_,
                     [this](int row) { ParamEditButtonClick(row); });
    QObject::connect(window_, &InspectorWindow::visibilityChanged, window_,
                     [this] { fire(OnVisibleChange, nullptr); });

    const auto item = [this](const char *caption, void (TMapObjEdit::*run)()) {
        QAction *a = menu_->addAction(u(caption));
        QObject::connect(a, &QAction::triggered, window_, [this, run] { (this->*run)(); });
    };
    item("Добавить параметр", &TMapObjEdit::AddParamClick);
    item("Удалить параметр", &TMapObjEdit::DeleteParamClick);
    menu_->addSeparator();
    item("Свойства параметра", &TMapObjEdit::ParamPropertiesClick);
    OwnerDrawMenuStyle::apply(menu_, kMenuWidthIncrement);
    window_->setPopupMenu(menu_);

    ChooseColor = [this](COLORREF initial) -> std::optional<COLORREF> {
        QColorDialog dialog(QColor(initial & 0xFF, initial >> 8 & 0xFF, initial >> 16 & 0xFF),
                            window_);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QColor c = dialog.selectedColor();
        return COLORREF(c.red()) | COLORREF(c.green()) << 8 | COLORREF(c.blue()) << 16;
    };
    ChoosePictureFile = [this] {
        return QFileDialog::getOpenFileName(window_, QString(), QString(),
                                            QStringLiteral("Bitmaps (*.bmp)"));
    };
}

TMapObjEdit::~TMapObjEdit()
{
    delete window_.data();
}

bool TMapObjEdit::get_Visible() const
{
    return window_ && window_->isVisible();
}

void TMapObjEdit::set_Visible(bool visible)
{
    if (window_) window_->setVisible(visible);
}

void TMapObjEdit::SetBounds(int left, int top, int width, int height)
{
    if (window_) window_->setBounds(left, top, width, height);
}

void TMapObjEdit::set_Align(int align)
{
    if (window_) window_->setAlign(align);
}

void TMapObjEdit::set_Parent(QWidget *parent)
{
    if (window_) window_->setHost(parent);
}

std::string TMapObjEdit::ParamTypeName(std::int32_t type)
{
    static const char *const names[] = {"Целое число", "Десятичное число", "Строка", "Цвет",
                                        "Картинка"};
    return type >= 1 && type <= 5 ? cp(names[type - 1]) : std::string();
}

// ---- Showing ---------------------------------------------------------------------------------

void TMapObjEdit::clear()
{
    params_->clearRows();
    props_->clearRows();
    rowIds_.clear();
    shownParams_.clear();
    shownProps_.clear();
    object_.reset();
    comm_.reset();
    commLayer_.reset();
    page_.reset();
}

TObjectParam *TMapObjEdit::shownValues() const
{
    if (object_) return object_->values();
    if (comm_) return comm_->values();
    if (commLayer_) return commLayer_->layerValues();
    if (page_) return page_->values();
    return nullptr;
}

void TMapObjEdit::FillParams(TObjectParam *values)
{
    for (int i = 0; values && i < values->get_Count(); ++i) {
        const std::int32_t id = values->get_ID(i).value_or(kFirstHiddenId);
        // The fixed "GUID" and "DocType" values are never shown.
        if (id >= kFirstHiddenId) continue;
        const QString text = q(values->GetValue(id));
        const int row = params_->addRow(q(values->get_Name(id)), text);
        const std::int32_t type = values->GetType(id);
        if (type == ptColor || type == ptPicture) params_->setItemProps(row, ValueListEditor::esEllipsis);
        rowIds_.push_back(id);
        shownParams_ << text;
    }
}

int TMapObjEdit::addProperty(const char *name, const std::string &value)
{
    const QString text = q(value);
    shownProps_ << text;
    return props_->addRow(u(name), text);
}

void TMapObjEdit::fillObjectRows()
{
    const TMapObject &o = *object_;
    const std::int32_t type = o.type();
    addProperty("Цвет", proptext::hex8(o.get_Color()));
    addProperty("Цвет подписи", proptext::hex8(o.get_CaptionColor()));
    addProperty("Ориентация подписи", rtl::IntToStr(o.captionAngle / 10));
    addProperty("Размер подписи", rtl::IntToStr(o.captionSize));
    if (type == TMapObject::LibraryMark || type == TMapObject::MultiState) {
        const int row = addProperty("Постоянный размер", cp(o.notScaled ? "Да" : "Нет"));
        props_->setItemProps(row, ValueListEditor::esPickList, yesNoItems());
    }
    if (type == TMapObject::LibraryMark || type == TMapObject::Polyline) {
        const QStringList names = objectMarkNames(o);
        const char *name = type == TMapObject::LibraryMark ? "Значок" : "Заливка";
        const int row = addProperty(name, cp1251::fromQString(itemOrEmpty(names, o.markIndex())));
        props_->setItemProps(row, ValueListEditor::esPickList, names);
    }
    if (type == TMapObject::Polyline) {
        addProperty("Цвет символов", proptext::hex8(o.colorA()));
        addProperty("Толщина линии", rtl::IntToStr(o.LineWidth()));
    }
}

void TMapObjEdit::fillCommRows()
{
    TMapComm &c = *comm_;
    const TMapCommCaption &caption = c.get_CaptionStyle();
    addProperty("Цвет линии", proptext::hex8(c.get_Color()));
    addProperty("Толщина линии", rtl::IntToStr(c.get_Width()));
    addProperty("Цвет подписи", proptext::hex8(caption.color));
    addProperty("Размер подписи", rtl::IntToStr(caption.size));
    addProperty("Номер узла подписи", rtl::IntToStr(caption.segment));
    struct Pick {
        const char *name;
        const QStringList &items;
        int index;
    } const picks[] = {
        {"Выравнивание горизонтальное", horizontalItems(), caption.placement & 3},
        {"Выравнивание вертикальное", verticalItems(), caption.placement >> 2 & 3},
        {"Проводимость", conductionItems(), c.get_OneWay() ? 1 : 0},
    };
    for (const Pick &p : picks) {
        const int row = addProperty(p.name, cp1251::fromQString(itemOrEmpty(p.items, p.index)));
        props_->setItemProps(row, ValueListEditor::esPickList, p.items, true);
    }
    const QStringList names = commMarkNames(c);
    const int row = addProperty("Заливка", cp1251::fromQString(itemOrEmpty(names, c.get_FillMarkIndex())));
    props_->setItemProps(row, ValueListEditor::esPickList, names);
}

void TMapObjEdit::set_MapObject(TMapObject *object)
{
    clear();
    if (!object) return;
    object_ = ComPtr<TMapObject>(object);
    FillParams(object->values());
    fillObjectRows();
}

void TMapObjEdit::set_MapComm(TMapComm *comm)
{
    clear();
    if (!comm) return;
    comm_ = ComPtr<TMapComm>(comm);
    FillParams(comm->values());
    fillCommRows();
}

void TMapObjEdit::set_CommLayer(TMapComms *layer)
{
    clear();
    if (!layer) return;
    commLayer_ = ComPtr<TMapComms>(layer);
    FillParams(layer->layerValues());
}

void TMapObjEdit::set_MapPage(TMapPage *page)
{
    clear();
    if (!page) return;
    page_ = ComPtr<TMapPage>(page);
    FillParams(page->values());
}

void TMapObjEdit::showAgain()
{
    if (object_) set_MapObject(ComPtr<TMapObject>(object_).get());
    else if (comm_) set_MapComm(ComPtr<TMapComm>(comm_).get());
}

// ---- Applying --------------------------------------------------------------------------------

bool TMapObjEdit::changed(int row) const
{
    return row >= 1 && row <= shownProps_.size() && props_->value(row) != shownProps_[row - 1];
}

int TMapObjEdit::rowNamed(const char *name) const
{
    for (int row = 1; row <= props_->dataRowCount(); ++row)
        if (props_->key(row) == u(name)) return row;
    return 0;
}

int TMapObjEdit::pickIndex(int row) const
{
    return int(props_->pickList(row).indexOf(props_->value(row)));
}

std::optional<std::int32_t> TMapObjEdit::rowNumber(int row) const
{
    const std::string text = cp1251::fromQString(props_->value(row));
    const std::optional<std::int32_t> number = rtl::parseInt32(text);
    if (!number)
        message(QMessageBox::Critical, QApplication::applicationDisplayName(),
                q(proptext::conversionError(text)));
    return number;
}

void TMapObjEdit::GridKeyPress()
{
    if (readOnly_) return;
    if (TObjectParam *values = shownValues())
        for (int row = 1; row <= params_->dataRowCount() && row <= int(rowIds_.size()); ++row)
            if (params_->value(row) != shownParams_[row - 1])
                values->SetValue(rowIds_[row - 1], cp1251::fromQString(params_->value(row)));
    if (object_ && !applyObjectRows()) return;
    if (comm_ && !applyCommRows()) return;
    // What was written is what the rows show now.
    for (int row = 1; row <= params_->dataRowCount() && row <= shownParams_.size(); ++row)
        shownParams_[row - 1] = params_->value(row);
    for (int row = 1; row <= props_->dataRowCount() && row <= shownProps_.size(); ++row)
        shownProps_[row - 1] = props_->value(row);
    fire(OnPropertyChange, nullptr);
}

bool TMapObjEdit::applyObjectRows()
{
    TMapObject &o = *object_;
    const std::int32_t type = o.type();
    // Each step: the row, then what its number does; a bad number stops the rest.
    const auto apply = [this](int row, const std::function<void(std::int32_t)> &set) {
        if (!changed(row)) return true;
        const std::optional<std::int32_t> n = rowNumber(row);
        if (n) set(*n);
        return n.has_value();
    };
    const std::uint32_t state = o.currentState() < 0 ? 0xFF : std::uint32_t(o.currentState()) & 0xFF;
    if (!apply(1, [&](std::int32_t n) { o.set_Color((std::uint32_t(n) & 0x00FFFFFF) | state << 24); })
        || !apply(2, [&](std::int32_t n) { o.set_CaptionColor(std::uint32_t(n)); })
        || !apply(3, [&](std::int32_t n) { o.setCaptionAngle(std::int32_t(std::uint32_t(n) * 10u)); })
        || !apply(4, [&](std::int32_t n) { o.setCaptionSize(n & 0xFFFF); }))
        return false;
    if (const int row = rowNamed("Постоянный размер"); row && changed(row))
        o.setNotScaled(props_->value(row) == u("Да"));
    const char *markRow = type == TMapObject::LibraryMark ? "Значок"
                          : type == TMapObject::Polyline  ? "Заливка"
                                                          : nullptr;
    if (const int row = markRow ? rowNamed(markRow) : 0; row && changed(row))
        o.set_MarkIndex(pickIndex(row));
    if (type == TMapObject::Polyline)
        return apply(rowNamed("Цвет символов"), [&](std::int32_t n) { o.setColorA(std::uint32_t(n)); })
            && apply(rowNamed("Толщина линии"), [&](std::int32_t n) { o.setLineWidth(std::uint8_t(n)); });
    return true;
}

bool TMapObjEdit::applyCommRows()
{
    TMapComm &c = *comm_;
    TMapCommCaption caption = c.get_CaptionStyle();
    const auto apply = [this](int row, const std::function<void(std::int32_t)> &set) {
        if (!changed(row)) return true;
        const std::optional<std::int32_t> n = rowNumber(row);
        if (n) set(*n);
        return n.has_value();
    };
    const auto nodeIndex = [&](std::int32_t n) {
        const std::int32_t last = c.get_NodesCount() - 2;
        if (n > last) {
            props_->setValue(5, q(rtl::IntToStr(last)));
            n = last;
        }
        caption.segment = std::uint16_t(n);
    };
    if (!apply(1, [&](std::int32_t n) { c.set_Color(std::uint32_t(n)); })
        || !apply(2, [&](std::int32_t n) { c.set_Width(n); })
        || !apply(3, [&](std::int32_t n) { caption.color = std::uint32_t(n); })
        || !apply(4, [&](std::int32_t n) { caption.size = std::uint8_t(n); })
        || !apply(5, nodeIndex)) {
        c.set_CaptionStyle(caption);
        return false;
    }
    if (changed(6)) caption.placement = std::uint8_t((caption.placement & ~3) | (pickIndex(6) & 3));
    if (changed(7))
        caption.placement = std::uint8_t((caption.placement & ~0x0C) | (pickIndex(7) & 3) << 2);
    c.set_CaptionStyle(caption);
    if (changed(8)) c.set_OneWay(pickIndex(8) == 1);
    if (const int row = rowNamed("Заливка"); row && changed(row)) c.set_FillMarkIndex(pickIndex(row));
    return true;
}

// ---- Colour and picture values ---------------------------------------------------------------

void TMapObjEdit::ParamEditButtonClick(int row)
{
    TObjectParam *values = shownValues();
    if (!values || row < 1 || row > int(rowIds_.size())) return;
    const std::int32_t id = rowIds_[row - 1];
    if (values->GetType(id) == ptPicture) {
        editPicture(*values, id);
        return;
    }
    if (values->GetType(id) != ptColor) return;
    const std::string text = cp1251::fromQString(params_->value(row));
    const std::optional<std::int32_t> colour = rtl::parseInt32(text);
    if (!colour) {
        message(QMessageBox::Critical, QApplication::applicationDisplayName(),
                q(proptext::conversionError(text)));
        return;
    }
    const std::optional<COLORREF> chosen = ChooseColor ? ChooseColor(COLORREF(*colour) & 0x00FFFFFF)
                                                       : std::nullopt;
    if (!chosen) return;
    const std::string chosenText = rtl::IntToStr(std::int32_t(*chosen));
    params_->setValue(row, q(chosenText));
    shownParams_[row - 1] = q(chosenText);
    values->SetValue(id, chosenText);
}

void TMapObjEdit::editPicture(TObjectParam &values, std::int32_t id)
{
    QImage shown;
    VARIANT v = values.GetVariant(id);
    if (v.vt == VT_DISPATCH)
        if (const TXUMABitmap *bitmap = TXUMABitmap::fromDispatch(v.pdispVal); bitmap && bitmap->bitmap())
            shown = bitmap->bitmap()->image();
    VariantRelease(&v);
    PictureDialog dialog(q(values.get_Name(id)), shown, ChoosePictureFile, window_);
    dialog.exec();
    // Only a loaded or cleared picture is stored; looking at it changes nothing.
    if (!dialog.changed()) return;
    auto *picture = new TXUMABitmap;
    if (!dialog.picture().isNull()) picture->bitmap()->Assign(dialog.picture());
    VARIANT stored;
    VariantSetEmpty(&stored);
    VariantFromDispatch(&stored, picture);
    values.SetVariant(id, stored);
    VariantRelease(&stored);
}

// ---- Parameter menu --------------------------------------------------------------------------

int TMapObjEdit::changeUserParam(bool add, const std::string &name, std::int32_t type)
{
    if (object_) {
        const TMapPage *page = object_->page();
        for (int i = 0; page && i < page->get_LayerCount(); ++i)
            if (TMapObjects *layer = page->get_Layer(i); layer->IndexOf(object_.get()) >= 0)
                return add ? layer->AddUserParam(name, type) : layer->DeleteUserParam(name);
        return -1;
    }
    TMapComms *layer = comm_ ? comm_->layer() : nullptr;
    if (!layer || layer->GetCommAddress(comm_.get()).comm < 0) return -1;
    return add ? layer->AddUserParam(name, type) : layer->DeleteUserParam(name);
}

void TMapObjEdit::AddParamClick()
{
    if (!object_ && !comm_) return;
    constexpr std::int32_t kNameOffset = 4;
    std::array<std::uint8_t, kNameOffset + kivdialogs::DataBlock::kTextFieldSize> data{};
    kivdialogs::DataBlock block(data.data(), std::int32_t(data.size()));
    block.setInteger(0, 0);
    const std::string description = cp(
        "{OKBUTTON(1,115,60,70,20,0,Ok) LABEL(10,10,0,0,0,Тип параметра: ) "
        "COMBOBOX(0,100,10,170,0,0,0,Целое число,Десятичное число,Строка,Цвет,Картинка)"
        "LABEL(10,30,0,0,0,Имя параметра: ) EDIT(4,100,30,170,0,0,0) }");
    if (dialogs_.FreeDialog(cp("Добавление нового параметра"), description, data, 300, 120) != 1)
        return;
    // No type chosen (-1) gives no property type, which the layer refuses.
    const std::int32_t type = block.integer(0).value_or(-1) + 1;
    const int added = changeUserParam(true, block.text(kNameOffset).value_or(""), type);
    if (added < 0) return;
    if (added == 1) showAgain();
    else
        message(QMessageBox::NoIcon, u("Предупреждение"),
                u("Параметр с таким именем существует или это имя зарезервировано!"));
}

void TMapObjEdit::DeleteParamClick()
{
    const int row = params_->currentDataRow();
    if ((!object_ && !comm_) || row < 1) return;
    const std::string name = cp1251::fromQString(params_->key(row));
    if (inspectorMessage(dialogs_, "Удаление параметра",
                         "Выбранный параметр будет удален у всех объектов слоя", "Удалить",
                         "Не удалять", "ICONWARNING")
        != 1)
        return;
    // A fixed or unknown name is refused by the layer; the element is shown again anyway.
    if (changeUserParam(false, name, 0) >= 0) showAgain();
}

void TMapObjEdit::ParamPropertiesClick()
{
    const int row = params_->currentDataRow();
    TObjectParam *values = shownValues();
    if ((!object_ && !comm_) || !values || row < 1 || row > int(rowIds_.size())) return;
    const std::int32_t id = rowIds_[row - 1];
    const auto text = [](std::string_view t) { return TKivDialogs::DescriptionText(t); };
    const std::string description =
        cp("{OKBUTTON(1,115,80,70,20,0,Ok) LABELEX(10,10,0,0,Arial Black,0,8,,Имя параметра: ) "
           "LABEL(110,10,170,0,0,")
        + text(values->get_Name(id))
        + cp(")LABELEX(10,30,0,0,Arial Black,0,8,,ID параметра: ) LABEL(110,30,170,0,0,")
        + rtl::IntToStr(id)
        + cp(")LABELEX(10,50,0,0,Arial Black,0,8,,Тип параметра: ) LABEL(110,50,170,0,0,")
        + text(ParamTypeName(values->GetType(id))) + ")}";
    dialogs_.FreeDialog(cp("Свойства параметра"), description, {}, 300, 140);
}
