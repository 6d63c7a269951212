// The base of the in-process control classes a form's ActiveX host can hold: one object that
// is both the control (it makes its window inside the host) and the script object of its
// members. The window belongs to the host; a script that keeps the object after the window
// has gone reaches a control() of null, which the members answer by doing nothing.
//
//     class TThingControl : public HostedControl<TThingControl, TThing> { ... members ... };
//     RegisterHostedClass<TThingControl>(CLSID_Thing);
#pragma once

#include "platform/com/ClassTable.h"
#include "platform/com/Control.h"
#include "scriptbase/ScriptObject.h"

#include <QPointer>
#include <QWidget>

template <class T, class Window>
class HostedControl : public ScriptClass<T>, public IKivControl {
public:
    HRESULT QueryInterface(REFIID iid, void **object) override { return ScriptObject::QueryInterface(iid, object); }
    ULONG AddRef() override { return ScriptObject::AddRef(); }
    ULONG Release() override { return ScriptObject::Release(); }

    QWidget *CreateControlWindow(QWidget *parent) override
    {
        if (window_ || !parent) return nullptr;
        window_ = new Window(parent);
        return window_;
    }
    HRESULT GetAutomationObject(IDispatch **object) override
    {
        if (!object) return E_POINTER;
        *object = this;
        AddRef();
        return S_OK;
    }
    void SetDesignMode(bool on) override { designMode_ = on; }
    bool designMode() const { return designMode_; }

protected:
    // The control's window; null before it is made and after its host has freed it.
    Window *control() const { return window_.data(); }

    void *extraInterface(REFIID iid) override
    {
        if (iid != IID_IKivControl) return nullptr;
        AddRef();
        return static_cast<IKivControl *>(this);
    }

private:
    QPointer<Window> window_;
    bool designMode_ = false;
};

// Registers `T` as an in-process class of the class table for the life of the process;
// later calls do nothing.
template <class T>
void RegisterHostedClass(REFCLSID clsid)
{
    static const bool registered = [&clsid] {
        DWORD cookie = 0;
        return SUCCEEDED(com::RegisterInprocClass(
            clsid, [] { return static_cast<IUnknown *>(static_cast<IDispatch *>(new T)); }, &cookie));
    }();
    (void)registered;
}
