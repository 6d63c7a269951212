// The control interface: what an in-process class offers to be hosted on a form. The host
// asks the object for its window inside the host, hands its automation object to scripts,
// and tells it when the form is being designed. The class table creates such objects by
// class id like any other (CoCreateInstance with IID_IKivControl).
#pragma once

#include "platform/com/Com.h"

class QWidget;

extern const IID IID_IKivControl; // {DE16B4BC-91AF-4990-B3F9-9CA2D4F36AC5}

class IKivControl : public IUnknown {
public:
    // Makes the control's window as a child of `parent`, which owns it from then on. One
    // window per object: null when it already has one (or cannot make it).
    virtual QWidget *CreateControlWindow(QWidget *parent) = 0;
    // The object scripts use, with a reference for the caller.
    virtual HRESULT GetAutomationObject(IDispatch **object) = 0;
    // On while the control sits on a form being designed.
    virtual void SetDesignMode(bool on) = 0;

protected:
    ~IKivControl() = default;
};
