// The property editor: a tool window that shows and edits one element of a map page at a
// time (a map object, a comm, a comm layer or a page). The tab "Параметры" lists the
// element's typed values, the tab "Свойства" the drawing properties of a map object or a
// comm. Enter writes back the rows whose text the user changed. A context menu adds,
// deletes and describes user parameters; colour and picture values have their own editors.
//
// The element is held by a counted reference, so an element deleted while it is shown
// stays valid (detached) until the editor shows another.
#pragma once

#include "dialogs/TKivDialogs.h"
#include "mapctl/inspectors/InspectorWindow.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Color.h"

#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QTabWidget;
class TMapComm;
class TMapComms;
class TMapObject;
class TMapPage;
class TObjectParam;
namespace vcl {
class ValueListEditor;
}

class TMapObjEdit {
public:
    // Floating without a parent control, docked into it otherwise; hidden and empty.
    explicit TMapObjEdit(QWidget *parent = nullptr);
    ~TMapObjEdit();
    TMapObjEdit(const TMapObjEdit &) = delete;
    TMapObjEdit &operator=(const TMapObjEdit &) = delete;

    void Show() { set_Visible(true); }
    void Hide() { set_Visible(false); }
    bool get_Visible() const;
    void set_Visible(bool visible);
    void SetBounds(int left, int top, int width, int height);
    void set_Align(int align);
    // Docks the window into `parent`, or floats it again for none; nothing else changes.
    void set_Parent(QWidget *parent);

    // Each shows its element (none leaves the editor empty) in place of the one shown.
    void set_MapObject(TMapObject *object);
    void set_MapComm(TMapComm *comm);
    void set_CommLayer(TMapComms *layer);
    void set_MapPage(TMapPage *page);
    bool get_ReadOnly() const { return readOnly_; }
    // Enter writes nothing back while set.
    void set_ReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // "Целое число" and the other type names (Windows-1251); "" for another type.
    static std::string ParamTypeName(std::int32_t type);

    // Fired after Enter wrote the grids back.
    NotifyEvent OnPropertyChange;
    // Fired when the window is shown or hidden.
    NotifyEvent OnVisibleChange;

    // The platform's choosers, replaceable for tests: a colour (none when cancelled) and
    // the BMP file for a picture ("" when cancelled).
    std::function<std::optional<COLORREF>(COLORREF initial)> ChooseColor;
    std::function<QString()> ChoosePictureFile;
    TKivDialogs &dialogs() { return dialogs_; }

    InspectorWindow *window() const { return window_; }
    QTabWidget *pageControl() const { return pageControl_; }
    vcl::ValueListEditor *paramsGrid() const { return params_; }
    vcl::ValueListEditor *propsGrid() const { return props_; }
    QMenu *paramMenu() const { return menu_; }

    // The window's commands.
    void GridKeyPress();
    void ParamEditButtonClick(int row);
    void AddParamClick();
    void DeleteParamClick();
    void ParamPropertiesClick();

private:
    void clear();
    TObjectParam *shownValues() const;
    void FillParams(TObjectParam *values);
    int addProperty(const char *name, const std::string &value);
    void fillObjectRows();
    void fillCommRows();
    void showAgain();
    bool changed(int row) const;
    int rowNamed(const char *name) const;
    int pickIndex(int row) const;
    // The integer typed into a property row; none after the conversion error was shown.
    std::optional<std::int32_t> rowNumber(int row) const;
    bool applyObjectRows();
    bool applyCommRows();
    void editPicture(TObjectParam &values, std::int32_t id);
    // The user properties of the shown object's layer or comm's layer: adds or deletes.
    int changeUserParam(bool add, const std::string &name, std::int32_t type);

    QPointer<InspectorWindow> window_;
    vcl::ValueListEditor *params_;
    vcl::ValueListEditor *props_;
    ComPtr<TMapObject> object_;
    QMenu *menu_;
    ComPtr<TMapComm> comm_;
    ComPtr<TMapComms> commLayer_;
    ComPtr<TMapPage> page_;
    bool readOnly_ = false;
    QTabWidget *pageControl_;
    // The value ID each parameter row shows, and the texts the rows showed.
    std::vector<std::int32_t> rowIds_;
    QStringList shownParams_;
    QStringList shownProps_;
    TKivDialogs dialogs_;
};
